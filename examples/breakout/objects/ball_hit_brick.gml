with (other) instance_destroy();
score += 10;
sound_play(snd_brick);
show_debug_message("score " + string(score));
if (!bounced) {
    vspeed = -vspeed;
    bounced = true;
}
