if (!launched) {
    // Waits on the paddle until Space, a click or its alarm.
    x = obj_paddle.x;
    y = obj_paddle.y - 14;
    if (keyboard_check_pressed(vk_space) || mouse_check_button_pressed(mb_left)) event_user(0);
    exit;
}
if (x < 6) { x = 6; hspeed = abs(hspeed); sound_play(snd_bounce); }
if (x > room_width - 6) { x = room_width - 6; hspeed = -abs(hspeed); sound_play(snd_bounce); }
if (y < 6) { y = 6; vspeed = abs(vspeed); sound_play(snd_bounce); }
if (y > room_height + 12) {
    lives -= 1;
    sound_play(snd_lost);
    show_debug_message("ball lost, lives " + string(lives));
    if (lives <= 0) {
        show_debug_message("game over, score " + string(score));
        room_goto(room_title);
    } else {
        launched = false;
        hspeed = 0;
        vspeed = 0;
        alarm[0] = 60;
    }
}
