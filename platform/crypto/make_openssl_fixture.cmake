# Keys, a message and its signatures made with the openssl command, for the
# contract test of the platform's cryptography. No key is ever committed: the keys
# are made in the build folder on the first run (and again whenever this script
# changes), the message and every signature on every run.
# Usage: cmake -DOPENSSL=<openssl> -DDIR=<folder> -P make_openssl_fixture.cmake
cmake_minimum_required(VERSION 3.25)

function(openssl)
  execute_process(COMMAND ${OPENSSL} ${ARGN} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc OUTPUT_QUIET
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN}: exit status ${rc}\n${err}")
  endif()
endfunction()

# The public half of NAME.pem as NAME.pub.pem, and as DER in NAME.pub.der with its
# SHA-256 (what a key's fingerprint is) in NAME.fingerprint.
function(public_half name)
  openssl(pkey -in ${name}.pem -pubout -out ${name}.pub.pem)
  openssl(pkey -pubin -in ${name}.pub.pem -outform DER -out ${name}.pub.der)
  file(SHA256 ${DIR}/${name}.pub.der fingerprint)
  file(WRITE ${DIR}/${name}.fingerprint "${fingerprint}")
endfunction()

# Keys the seam takes.
set(signing_keys rsa2048 rsa3072 rsa4096 other2048)

file(SHA256 ${CMAKE_CURRENT_LIST_FILE} script)
set(made_by ${DIR}/keys-made-by)
set(made "")
if(EXISTS ${made_by})
  file(READ ${made_by} made)
endif()
if(NOT made STREQUAL script)
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  foreach(key ${signing_keys})
    string(REGEX MATCH "[0-9]+$" bits ${key})
    openssl(genrsa -out ${key}.pem ${bits})
    public_half(${key})
  endforeach()
  # The 2048-bit key in its PKCS #1 forms, and as DER for the test to alter.
  openssl(rsa -in rsa2048.pem -traditional -out rsa2048.rsa.pem)
  openssl(rsa -in rsa2048.pem -RSAPublicKey_out -out rsa2048.rsapub.pem)
  openssl(rsa -in rsa2048.pem -RSAPublicKey_out -outform DER -out rsa2048.rsapub.der)
  openssl(rsa -in rsa2048.pem -traditional -outform DER -out rsa2048.rsa.der)
  # The 2048-bit key protected by a pass phrase, in both forms.
  openssl(pkey -in rsa2048.pem -aes128 -passout pass:fixture -out rsa2048.encrypted.pem)
  openssl(rsa -in rsa2048.pem -traditional -aes128 -passout pass:fixture -out rsa2048.encrypted-rsa.pem)

  # Keys the seam refuses.
  openssl(genrsa -out rsa1024.pem 1024)
  public_half(rsa1024)
  openssl(genrsa -out rsa2056.pem 2056)
  public_half(rsa2056)
  openssl(genrsa -primes 3 -out rsa3primes.pem 3072)
  public_half(rsa3primes)
  openssl(genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.pem)
  public_half(ec)
  openssl(genpkey -algorithm ED25519 -out ed25519.pem)
  public_half(ed25519)
  openssl(genpkey -algorithm RSA-PSS -pkeyopt rsa_keygen_bits:2048 -out rsapss.pem)
  public_half(rsapss)
  file(WRITE ${made_by} "${script}")
endif()

# The message everything signs, of an odd size, with its SHA-256; openssl's
# signatures of it; an empty folder for the test's own signatures.
file(REMOVE_RECURSE ${DIR}/ours)
file(MAKE_DIRECTORY ${DIR}/ours)
openssl(rand -out message.bin 100003)
file(SHA256 ${DIR}/message.bin digest)
file(WRITE ${DIR}/message.sha256 "${digest}")
foreach(key ${signing_keys})
  openssl(dgst -sha256 -sign ${key}.pem -out ${key}.sig message.bin)
endforeach()
