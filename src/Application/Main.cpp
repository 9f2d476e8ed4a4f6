// The entry point grows into the window and frame loop; until then it only
// proves the build links.
#include <cstdio>

int main() {
    std::puts("Quorvex 0.70");
    return 0;
}
