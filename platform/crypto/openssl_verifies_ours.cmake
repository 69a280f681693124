# The other direction of the contract test: openssl dgst -verify accepts every
# signature the test made (DIR/ours/KEY-FORM.sig over DIR/message.bin, by the
# private key DIR/KEY.pem).
# Usage: cmake -DOPENSSL=<openssl> -DDIR=<folder> [-DEMULATOR=<run-in-wine> -DEXE=<test.exe>]
#        -P openssl_verifies_ours.cmake
cmake_minimum_required(VERSION 3.25)

# run-in-wine answers 125 for a 32-bit program on a machine that cannot run 32-bit code.
if(EMULATOR)
  execute_process(COMMAND ${EMULATOR} ${EXE} --gtest_list_tests RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 125)
    message("SKIPPED: this machine cannot run ${EXE}, so it made no signatures")
    return()
  endif()
endif()

# What the test signs with: each key of the fixture that signs, in each form read.
set(signatures rsa2048-pkcs8 rsa2048-pkcs1 rsa3072-pkcs8 rsa4096-pkcs8)

foreach(signature ${signatures})
  # KEY-FORM.sig is checked with KEY.pub.pem.
  string(REGEX REPLACE "-[a-z0-9]+$" "" key ${signature})
  set(file ${DIR}/ours/${signature}.sig)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the test made no ${file}")
  endif()
  execute_process(COMMAND ${OPENSSL} dgst -sha256 -verify ${DIR}/${key}.pub.pem -signature ${file} ${DIR}/message.bin
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "Verified OK")
    message(FATAL_ERROR "openssl dgst -sha256 -verify ${key}.pub.pem -signature ${file}: exit status ${rc}\n${out}${err}")
  endif()
  message(STATUS "openssl: ours/${signature}.sig: ${out}")
endforeach()
