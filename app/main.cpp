#include <cstdio>
int main() { std::puts("fps"); return 0; }
