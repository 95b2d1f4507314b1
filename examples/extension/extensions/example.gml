// Functions of the Example package written in the game's language.
#define example_double
return argument0 * 2;
#define example_init
global.example_log = 'started';
#define example_final
show_debug_message('Example package finished');
