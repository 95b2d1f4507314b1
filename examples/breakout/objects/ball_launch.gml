launched = true;
hspeed = choose(-3, -2, 2, 3);
vspeed = -(BALL_SPEED + global.level - 1);
