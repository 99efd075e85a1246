// Compiles the precompiled header that the test executables share.
