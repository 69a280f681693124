#include "tests/fuzz/auditor_test_keys.h"

#include <array>

namespace fuzzing {
namespace {

// Made with 'openssl genrsa 2048' and 'openssl pkey -pubout'.
constexpr std::array<std::string_view, kAuditorTestKeyCount> kPems = {
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvwIBADANBgkqhkiG9w0BAQEFAASCBKkwggSlAgEAAoIBAQCV4B+I85woCBAX\n"
    "BEh5QYZ2WRUKH96pVCnvBpfPQzH8X94UUot4vNGBzpMv5lrvXwNJExgwUFSz9+nz\n"
    "ND1QTd8LtI4P22zLK2Dx0yF9oNzXohGwLXzmp/5GtdNSZgB8i2r+X/F+uBxC/MKZ\n"
    "O2EafOvamXhvbnML3vwDZXal6nuchNWhLpyYxRYrd1ylipTeQC25foOL0rIq0g+p\n"
    "qIszEYUk5Px/knHjN0LRaOQj7SFKGx1dE2t22BrYkIs4ShNEd38pkbeVG5HiZ2Ne\n"
    "ceA6lXmPxIxFz9/W+2kr44I+s6HOaLL5UWHo8GPoFDWKe0Ob4DiE4gd1zS5vyJAw\n"
    "g3vTqrmhAgMBAAECggEAAY2bUQ3ae2QYP9dQHZTSKQ6/tfluIx/FkJn3O7c35NxM\n"
    "2LXBZxGgm49roT9qN8Tio6yxY3KJKq1n/tietirc6+X50whub2lwY3gpTqgior/N\n"
    "zm89viWNeB/PMBlhUdkXZXoCvoIXnaJ5PSmXRj0nO+5rR/8XXU8Y+itoeiQgtl66\n"
    "VobgwjclASChyUL4/xxnCBUclmTwON7ityWbg9TAT8Tw0FmtAO7XEqAlqFgtz3XG\n"
    "l7ypWEAxZQRTxKpbMfpjY8eoc3rzTehPwi/DxrBNcU1pl8TBxhoIDCakyLJtO9+h\n"
    "SDCI09XnfuzhXSVKO90ecySYW9XLn6NprMT3Z+S3wQKBgQDS0ju36r/sQAGlnJcv\n"
    "xciC2xD6eEqKKrno+dxZOfKUOlAIQuu7wH5xN32xci4/QA1Cx58ricADsWhD7vIz\n"
    "mKluxsZBbjwlPzGDYgTxKCixo/tdPShe5gpvQL3bydkukVlQGSlGKWfgSLNLpfQG\n"
    "9y/ugOuNskN8ZMwqdDQ3KOR3YQKBgQC1/l+XXEXX9nUZg85Gcxmsc/Wg6ldztRcS\n"
    "AHJdLeXdFYE9TOYXl5KjyuiVEQ4KYM/K0XrcygNK0gbq/47LV/Oqkp/WjH6n7egU\n"
    "o+sv2iwuR3XHS7YzNzInZoKyMJhe43J8ZhMEWDM8jS3Y6Kzt1C3wUr/gusZc3jj6\n"
    "aosQj6KqQQKBgQCdUnlyE+JI4LLZ7XL9GXE6BVQ0NVQaqyu06dA/XXjimGlk4Nud\n"
    "blZtEmXf5z8PwDKlJOZozRDXMKqIF2XyjvfRTNBhv2tuuCuwyZK6i6dieOZ5e8wG\n"
    "lVAwGXYU8Bn8IEcv+LbOPtPfkSELULo8AHZqWxZs1Rx7VZTuEW1txDxJwQKBgQCG\n"
    "UDBeNbQ6GWL8rKDcr2+gLYh29NwLwfc/yuKcUBZX3tod0pXxjWSky0hxUz/oeuCA\n"
    "D6+8KL7bRjvizS6mdceX+FRMdC25Y8QnD36wNzTqBsUui3rxO2ghWe9U8LZTOUsx\n"
    "8edRCoLtykeu0LFnaHNq7Lc9dLqWqU6lyWHOnCLxwQKBgQCq4fUAB6uDdOA2yzgx\n"
    "gqSi6fYA1hUC9qjzC6fJ2cjUHEttdbZm5m2VsLSY7HY6Bj+c46aResEcZe0HcAfu\n"
    "drlkhi9vQ5pP9Mt8an8lL9QfsOYcAVCYGc9GHl87PG0GTcM1ybajAI7iF++WbmGl\n"
    "JjS9JSGAbrQ7iTGK0TMTgz1A3A==\n"
    "-----END PRIVATE KEY-----\n",
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQCWPlSbH240Vs56\n"
    "n1GhMWCjdmaU+5V46QuGQnXrMmBgeieuKoyraJzxvfU5gGPsyfjYum6ltdpV8WKW\n"
    "ocxxKRm1j5OSBT2O5N9MkgNnlmhldayLrReToGMAk0KzI+tCc9YaPBRlc2qbJn+f\n"
    "txOp8NidcgCCRat1l0hhp0Y6XCZ7ePLKlPij+ZRz0HmFMHaVCvJvR5+P7j8I/KHm\n"
    "KHx2REd9O+v5rNNhxA5QnqssdLkLPFai1mMaSEhevwKaxW1/bW2waWGjU9HXXVe6\n"
    "IPqCj7xumLqhkIUXKLCcdYMHgxFz9HxUwxSlcmDL2yvaVZQ/C2bTfZ0ULzljo1FU\n"
    "xVLzs10pAgMBAAECggEAAgyrnsoY+MHOY0HVHTvNM62jzJh5+4JCU/yIG0M+qVJB\n"
    "RFD0RkpRCcMrmzMzKcG/kUVJyRzn85AtZhyi61BCN4XT34QOyOo6WZMMVNdqaSfn\n"
    "yKf90Fe5wgJAQK1WwjtOSmFTbebbJ26pAwa+T+0nJ06szxogMqRzqlFb1eP36mtA\n"
    "mO08SuvNLrLKcR6f4MOaYOSMhPhLKzA+H2XbblKrZtq05VqX8s/wcVUygysyXvGh\n"
    "wFnP28wvN6ZN3eXxztEXb0NywihmZZLLzcEfJg/BMNqgNJ84t9ZXEySRnzjyPa0Z\n"
    "YztOJFpKAcqxlsWyRM/JmZebr4Aa8RIVZKHv/CMU4QKBgQDOz+teSsjiNbSAJM/6\n"
    "81OtSXh894BKT3rM2jxTrBXiVWZb0fntiY4f7JVBjQ8mQM8Nlb1KIQqao0O6hPOY\n"
    "7Jy3yyjPb4DjPQ3W/dVFM5PxGUdWEhvI7Vi5uMSjNdGdgPoubWuvBCkJmAyYza9N\n"
    "vnEEX+6qK0DNlY0/dR73kxJe/QKBgQC5+iM9hmg4HOZix7tB9qAI3xnBX3+rkQN2\n"
    "FITVshlIqBbsV/PQQHm5VmUXDEtcV+J9vsMhrQ7/rU0H4lR94HIkU4gnOBLqmfgO\n"
    "m/WLKX+7H4k29Y/XWZ3gs6+ChxQcuC2LFq17fae7+cNML8oOzecCagyUGIaicrtz\n"
    "B1u6bOxMnQKBgQDKbQLROVvk5nI1V1LnK9JEc/xmPQ8qLR9icV3I/FAzSCm3SBBc\n"
    "a15cawIwtjQU2iyP/HfZnfu2HoXFhCq3DSncUBMy7s32HiV0wOFGKdTtkTOc0H63\n"
    "rXFB39NAeQYiJ0M5vEpBdU4BoPz7d5/V9cjDYm7Fyy5Ty8UETswvwZmitQKBgCqM\n"
    "khd3csyzv/oFnFAhLsgY0vms8ba8/L+9Pg7uKl63Jld4X+3bcn32yDYXt/4ulUET\n"
    "re08fNv+OEt/erk56qNpAROH/rvx8hDVmb33BqQ3ONt8Hyaz+Cz6r0L7yJwxfyn9\n"
    "TD+epguZvxblMCNm9F1XCf2wBs2P1lcg7dmfJgj5AoGAcB/lYY2y7mc7eX1R1206\n"
    "EwWcV9GJNK0J5TAKk/JWSv/gRLOKqIajIwgNKCKQCWq/mZIFqD4t1t5g6Y7CPoGB\n"
    "9QDNoBjbbyXCtE+krtVFXn1+7OBAwrgN5rB33rLqJDE4DST/tnr/j7wQxWxQybRi\n"
    "gEpFKOpVHjC0S5ET92Dk71g=\n"
    "-----END PRIVATE KEY-----\n",
};
constexpr std::array<std::string_view, kAuditorTestKeyCount> kPublicPems = {
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAleAfiPOcKAgQFwRIeUGG\n"
    "dlkVCh/eqVQp7waXz0Mx/F/eFFKLeLzRgc6TL+Za718DSRMYMFBUs/fp8zQ9UE3f\n"
    "C7SOD9tsyytg8dMhfaDc16IRsC185qf+RrXTUmYAfItq/l/xfrgcQvzCmTthGnzr\n"
    "2pl4b25zC978A2V2pep7nITVoS6cmMUWK3dcpYqU3kAtuX6Di9KyKtIPqaiLMxGF\n"
    "JOT8f5Jx4zdC0WjkI+0hShsdXRNrdtga2JCLOEoTRHd/KZG3lRuR4mdjXnHgOpV5\n"
    "j8SMRc/f1vtpK+OCPrOhzmiy+VFh6PBj6BQ1intDm+A4hOIHdc0ub8iQMIN706q5\n"
    "oQIDAQAB\n"
    "-----END PUBLIC KEY-----\n",
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAlj5Umx9uNFbOep9RoTFg\n"
    "o3ZmlPuVeOkLhkJ16zJgYHonriqMq2ic8b31OYBj7Mn42LpupbXaVfFilqHMcSkZ\n"
    "tY+TkgU9juTfTJIDZ5ZoZXWsi60Xk6BjAJNCsyPrQnPWGjwUZXNqmyZ/n7cTqfDY\n"
    "nXIAgkWrdZdIYadGOlwme3jyypT4o/mUc9B5hTB2lQryb0efj+4/CPyh5ih8dkRH\n"
    "fTvr+azTYcQOUJ6rLHS5CzxWotZjGkhIXr8CmsVtf21tsGlho1PR111XuiD6go+8\n"
    "bpi6oZCFFyiwnHWDB4MRc/R8VMMUpXJgy9sr2lWUPwtm032dFC85Y6NRVMVS87Nd\n"
    "KQIDAQAB\n"
    "-----END PUBLIC KEY-----\n",
};

}  // namespace

std::string_view AuditorTestKeyPem(std::size_t index) { return kPems.at(index); }

std::string_view AuditorTestPublicKeyPem(std::size_t index) { return kPublicPems.at(index); }

}  // namespace fuzzing
