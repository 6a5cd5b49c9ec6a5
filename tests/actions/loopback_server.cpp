// The HTTP tests' loopback server, built into this test executable too so the
// http step is tested against a real peer on 127.0.0.1.
#include "http/loopback_server.cpp"
