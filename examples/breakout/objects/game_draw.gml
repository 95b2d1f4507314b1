// The score on the left and the lives on the right, above the wall.
draw_set_font(fnt_hud);
draw_set_color(c_white);
draw_set_halign(fa_left);
draw_text(12, 8, "Score: " + string(score));
draw_set_halign(fa_right);
draw_text(room_width - 12, 8, "Lives: " + string(lives));
draw_set_halign(fa_left);
