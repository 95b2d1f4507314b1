// A new game starts here.
score = 0;
lives = 3;
global.level = 0;
show_debug_message("title");
sound_loop(snd_music);
