// Compiles the precompiled header that the feature areas share.
