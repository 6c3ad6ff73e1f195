// The fiscal component's own test helpers (certificates made with the
// openssl command, the official schema packages, xmllint) serve the NFC-e
// tests of the sale as they are: compiled here once more rather than copied.
#include "../platform/nfe/NfeTestSupport.cpp"
#include "../platform/nfe/TestCertificates.cpp"
