// scr_build_wall(rows, gaps): a wall of bricks, ten to a row; with gaps,
// every other brick of the odd rows is left out.
var i, j;
for (j = 0; j < argument0; j += 1) {
    for (i = 0; i < 10; i += 1) {
        if (argument1 && (j mod 2) == 1 && (i mod 2) == 1) continue;
        brick = instance_create(60 + i * 52, 50 + j * 24, obj_brick);
        brick.image_index = j mod 3;
    }
}
