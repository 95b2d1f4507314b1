// The further from the paddle's middle, the steeper the ball leaves.
if (vspeed > 0) {
    vspeed = -abs(vspeed);
    hspeed = (x - other.x) / 5;
    sound_play(snd_bounce);
}
