if (instance_number(obj_brick) == 0) {
    show_debug_message("level " + string(global.level) + " cleared, score " + string(score));
    if (room == room_last) {
        show_debug_message("you win");
        room_goto(room_title);
    } else {
        room_goto_next();
    }
}
