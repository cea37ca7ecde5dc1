#include <cstdio>

int main() {
    std::puts("tavolin8 " TAVOLIN8_VERSION);
    return 0;
}
