global.level = 2;
show_debug_message("level 2");
scr_build_wall(5, true);
