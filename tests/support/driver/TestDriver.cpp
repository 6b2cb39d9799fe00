// A stand-in for a network card's driver file: only its version resource
// matters, which the tests' declared network device points at.
extern "C" __declspec(dllexport) int kr220_test_driver_marker;
int kr220_test_driver_marker = 0;
