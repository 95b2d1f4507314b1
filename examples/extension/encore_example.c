/* A small native library for games: a few functions taking and returning
   reals (doubles) and strings (zero-ended bytes), as game code calls them
   through external_define and through an extension package. */
#include <stdio.h>
#include <string.h>

static char greeting[256];
static double total;

/* The sum of two reals. */
double example_add(double a, double b) { return a + b; }

/* "Hello, " + the name + "!" (kept until the next call). */
const char* example_greet(const char* name) {
  snprintf(greeting, sizeof greeting, "Hello, %s!", name ? name : "");
  return greeting;
}

/* The number of bytes of a string, as a real. */
double example_length(const char* text) { return text ? (double)strlen(text) : 0.0; }

/* Adds to a running total and gives the new total. */
double example_accumulate(double amount) {
  total += amount;
  return total;
}

/* The text repeated n times (at most what fits in 255 bytes). */
const char* example_repeat(const char* text, double n) {
  greeting[0] = '\0';
  for (int i = 0; i < (int)n && strlen(greeting) + strlen(text) < sizeof greeting; ++i)
    strcat(greeting, text);
  return greeting;
}

/* Five reals at once: a weighted sum. */
double example_weighted(double a, double b, double c, double d, double e) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e;
}
