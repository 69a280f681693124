# image-auditor.exe under Wine: release folders made here, each run checked for
# its exit status and a piece of its output; signed folders with keys made by the
# openssl command for this run only.
# Usage: cmake -DEMULATOR=<run-in-wine> -DEXE=<image-auditor.exe> -DWORK=<folder> -DOPENSSL=<openssl>
#        -P windows_console_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})

# run-in-wine answers 125 for a 32-bit program on a machine that cannot run 32-bit code.
execute_process(COMMAND ${EMULATOR} ${EXE} --version RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 125)
  message("SKIPPED: this machine cannot run ${EXE}")
  return()
endif()

# The Windows form of a path of this machine: Wine's drive Z: is the root.
function(windows_path path out)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# A separate-images release folder in dir; the kernel image holds kernel
# after the manifest is written (another content makes it differ).
function(make_release dir kernel)
  file(MAKE_DIRECTORY ${dir})
  set(names NK.out EB.out SB.out FirmLoader.exe)
  set(labels "Kernel :" "EBOOT :" "SBOOT :" "FirmLoader :")
  set(manifest "")
  foreach(i RANGE 3)
    list(GET names ${i} name)
    list(GET labels ${i} label)
    file(WRITE ${dir}/${name} "content of ${name}")
    file(MD5 ${dir}/${name} digest)
    string(APPEND manifest "${label} ${digest}\r\n")
  endforeach()
  file(WRITE ${dir}/md5cs.txt "${manifest}")
  file(WRITE ${dir}/NK.out "${kernel}")
endfunction()

# Runs the program with the arguments after status and text; fails unless it
# exits with status and its standard output contains text.
function(expect status text)
  execute_process(COMMAND ${EMULATOR} ${EXE} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}" "${text}" at)
  if(NOT rc EQUAL status OR at EQUAL -1)
    message(FATAL_ERROR "image-auditor ${ARGN}: exit status ${rc} (expected ${status}), output:\n${out}\n"
                        "expected in it: ${text}\nstandard error:\n${err}")
  endif()
  message(STATUS "image-auditor ${ARGN}: ${rc}")
endfunction()

# The same with the text expected on standard error.
function(expect_err status text)
  execute_process(COMMAND ${EMULATOR} ${EXE} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${text}" at)
  if(NOT rc EQUAL status OR at EQUAL -1)
    message(FATAL_ERROR "image-auditor ${ARGN}: exit status ${rc} (expected ${status}), standard error:\n${err}\n"
                        "expected in it: ${text}")
  endif()
  message(STATUS "image-auditor ${ARGN}: ${rc}")
endfunction()

make_release(${WORK}/good "content of NK.out")
make_release(${WORK}/tampered "another kernel")
# A folder whose path is longer than 260 characters.
string(REPEAT "d" 100 level)
set(deep ${WORK}/${level}/${level}/${level})
make_release(${deep} "content of NK.out")
# A release without its manifest, for --seal.
make_release(${WORK}/unsealed "content of NK.out")
file(REMOVE ${WORK}/unsealed/md5cs.txt)

windows_path(${WORK}/good good)
windows_path(${WORK}/tampered tampered)
windows_path(${deep} deep)
windows_path(${WORK}/unsealed unsealed)
windows_path(${WORK} work)
string(LENGTH "${deep}" length)
if(length LESS_EQUAL 260)
  message(FATAL_ERROR "the deep folder's path is only ${length} characters long")
endif()

expect(0 "SUCCES!!!" -C ${good})
expect(8 "FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE" ${tampered})
expect(8 "\"result\":8" --json -C ${tampered})
expect(0 "SUCCES!!!" ${deep})
expect(0 "SUCCES!!!" --seal ${unsealed})
file(READ ${WORK}/unsealed/md5cs.txt sealed HEX)
string(FIND "${sealed}" "0d0a" crlf)
if(crlf EQUAL -1)
  message(FATAL_ERROR "the sealed manifest has no CR LF line ends")
endif()
expect(65 "" --seal ${unsealed})
# The folder named twice is sealed once.
file(REMOVE ${WORK}/unsealed/md5cs.txt ${WORK}/unsealed/SHA256SUMS)
expect_err(0 "names this folder again: it is sealed once" --seal ${unsealed} ${unsealed}\\.)
# A folder a run could never pass is not sealed.
file(MAKE_DIRECTORY ${WORK}/images)
file(WRITE ${WORK}/images/NK.out "kernel")
windows_path(${WORK}/images images)
expect_err(65 "needs an EBOOT image (eb*out or EB*OUT), an SBOOT image" --seal ${images})
file(REMOVE_RECURSE ${WORK}/images)
# Every release folder of the tree, in sorted order: the deep one, good, tampered, unsealed; then the summary.
expect(8 "Folder: ${good}" -rj4 ${work})
expect_err(8 "image-auditor: 3 verified, 1 failed: ${tampered} (FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE)" -rj4 ${work})
# A manifest named instead of its folder; a DIR that is not there.
expect(0 "SUCCES!!!" ${good}\\md5cs.txt)
expect_err(1 "image-auditor: ${work}\\missing: " --quiet ${work}\\missing)
expect(64 "" --bogus)
expect(0 "Usage: image-auditor" --help)

# SHA256SUMS and its signature through CryptoAPI, against the openssl command both ways.
function(openssl)
  execute_process(COMMAND ${OPENSSL} ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN}: exit status ${rc}\n${out}${err}")
  endif()
endfunction()
openssl(genrsa -out release.pem 2048)
openssl(rsa -in release.pem -pubout -out release.pub.pem)
openssl(genrsa -out other.pem 2048)
openssl(rsa -in other.pem -pubout -out other.pub.pem)
windows_path(${WORK}/release.pem key)
windows_path(${WORK}/release.pub.pem pub)
windows_path(${WORK}/other.pub.pem other)

# Sealed and signed by the program; openssl verifies its signature, and so does the program.
make_release(${WORK}/signed "content of NK.out")
file(REMOVE ${WORK}/signed/md5cs.txt)
windows_path(${WORK}/signed signed)
expect_err(0 "SHA256SUMS.sig, signed by the key" --seal --sign ${key} ${signed})
openssl(dgst -sha256 -verify release.pub.pem -signature signed/SHA256SUMS.sig signed/SHA256SUMS)
expect(0 "\"signature\":{\"status\":\"valid\"" --json --trust ${pub} ${signed})
expect_err(22 "not trusted: SHA256SUMS.sig: the signature was not made by a trusted key" --trust ${other} ${signed})

# A list written here and signed by openssl; then the kernel changed and the manifest rewritten to match it.
make_release(${WORK}/tooled "content of NK.out")
set(list "")
foreach(name NK.out EB.out SB.out FirmLoader.exe)
  file(SHA256 ${WORK}/tooled/${name} digest)
  string(APPEND list "${digest}  ${name}\n")
endforeach()
file(WRITE ${WORK}/tooled/SHA256SUMS "${list}")
openssl(dgst -sha256 -sign release.pem -out tooled/SHA256SUMS.sig tooled/SHA256SUMS)
windows_path(${WORK}/tooled tooled)
expect(0 "SUCCES!!!" --trust ${other} --trust ${pub} ${tooled})
file(WRITE ${WORK}/tooled/NK.out "another kernel")
set(manifest "")
foreach(pair "Kernel :=NK.out" "EBOOT :=EB.out" "SBOOT :=SB.out" "FirmLoader :=FirmLoader.exe")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 label)
  list(GET pair 1 name)
  file(MD5 ${WORK}/tooled/${name} digest)
  string(APPEND manifest "${label} ${digest}\r\n")
endforeach()
file(WRITE ${WORK}/tooled/md5cs.txt "${manifest}")
expect(22 "\"sha256\":\"differs\"" --json --trust ${pub} ${tooled})
expect_err(21 "NK.out: its SHA-256 differs from the one SHA256SUMS lists" ${tooled})
