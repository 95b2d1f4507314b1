// Arrow keys move the paddle; so does moving the mouse.
if (keyboard_check(vk_left)) x -= PADDLE_SPEED;
if (keyboard_check(vk_right)) x += PADDLE_SPEED;
if (mouse_x != last_mouse_x) {
    x = mouse_x;
    last_mouse_x = mouse_x;
}
x = min(max(x, 32), room_width - 32);
