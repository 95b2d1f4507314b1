// Through the package: native functions, a game-language function, a
// constant and what the package's initialisation function did.
show_debug_message('package: ' + string(example_add(2, 3.5)) + ' ' + example_greet('player'));
show_debug_message('package: ' + string(example_total(EXAMPLE_START)) + ' '
  + string(example_total(1)) + ' ' + string(example_double(21)) + ' ' + global.example_log);
// The same library through external_define: "encore_example.dll" is found
// as encore_example.so beside the game.
var lib, add, greet;
lib = 'encore_example.dll';
add = external_define(lib, 'example_add', dll_cdecl, ty_real, 2, ty_real, ty_real);
greet = external_define(lib, 'example_greet', dll_cdecl, ty_string, 1, ty_string);
show_debug_message('external: ' + string(external_call(add, 40, 2)) + ' '
  + external_call(greet, 'world'));
external_free(lib);
game_end();
