// AddressSanitizer's defaults for every fuzz target (ASAN_OPTIONS still overrides them).
//
// A target makes and frees the same few objects for every input. With ASan's default
// quarantine of 256 MiB, freed memory is not used again until that much more was freed:
// every allocation takes fresh pages, and the page faults cost more than the code under
// test (two to three times the executions per second, measured on image_file, package,
// image_info_text and key_pem). 16 MiB still holds what the last hundreds of inputs
// freed, and a use after free inside one input is found as before.
// The name is the one ASan looks for, reserved as it is.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
