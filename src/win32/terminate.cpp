// What ends the program when an exception escapes everything (no handler of the program lets
// one, so only a fault does): an abort, as the C++ runtime's own handler ends it. That handler
// first writes the exception's type by name to the console, which a windowed program has not,
// and brings the runtime's demangler and formatted output into the exe: 77 KB, a quarter of
// it.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
