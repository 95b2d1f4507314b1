global.level = 1;
show_debug_message("level 1");
scr_build_wall(3, false);
