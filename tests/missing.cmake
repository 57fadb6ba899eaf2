# A test that fails with the message `why`: what the build lacks to test.
message(FATAL_ERROR "${why}")
