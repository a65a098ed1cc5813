// A small host that shows the library at work.

#include <rkdb/rkdb.h>

#include <iostream>

int main() { std::cout << "rkdbcore " << rkdb::RkDBGetDllVersion() << '\n'; }
