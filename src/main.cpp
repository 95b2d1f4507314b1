#include <cstdio>

int main() {
  std::puts("Encore");
  return 0;
}
