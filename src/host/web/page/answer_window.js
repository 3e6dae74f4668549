// The window that holds the text cursor, found on the frame: the cells of
// the cursor's background joined to it (the answer field), and the cells of
// the background just above the field joined to those (the window around
// it, frame lines included). Cells are told apart by the colour of their
// top left pixel, which no glyph of the font covers.
import { view } from './hub.js';
import { CELL_HEIGHT, CELL_WIDTH, frameCanvas } from './screen.js';

function cellColours() {
  const columns = frameCanvas.width / CELL_WIDTH, rows = frameCanvas.height / CELL_HEIGHT;
  const data = frameCanvas.getContext('2d').getImageData(0, 0, frameCanvas.width, frameCanvas.height).data;
  const colours = new Int32Array(columns * rows);
  for (let row = 0; row < rows; row++) {
    for (let column = 0; column < columns; column++) {
      const i = (row * CELL_HEIGHT * frameCanvas.width + column * CELL_WIDTH) * 4;
      colours[row * columns + column] = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    }
  }
  return { columns, rows, colours };
}

// The bounding box (in cells) of the cells of one colour joined to the start.
function region(cells, startColumn, startRow) {
  const { columns, rows, colours } = cells;
  const colour = colours[startRow * columns + startColumn];
  const seen = new Uint8Array(columns * rows);
  const box = { left: startColumn, top: startRow, right: startColumn, bottom: startRow };
  const stack = [startRow * columns + startColumn];
  seen[stack[0]] = 1;
  while (stack.length) {
    const at = stack.pop();
    const column = at % columns, row = (at - column) / columns;
    box.left = Math.min(box.left, column);
    box.right = Math.max(box.right, column);
    box.top = Math.min(box.top, row);
    box.bottom = Math.max(box.bottom, row);
    for (const [c, r] of [[column - 1, row], [column + 1, row], [column, row - 1], [column, row + 1]]) {
      if (c < 0 || r < 0 || c >= columns || r >= rows) continue;
      const next = r * columns + c;
      if (!seen[next] && colours[next] === colour) {
        seen[next] = 1;
        stack.push(next);
      }
    }
  }
  return box;
}

// In frame pixels ({ x, y, w, h }), or null when no cursor shows. A window
// that turns out to be the whole screen (its background is the desktop's)
// is given as the field's rows alone.
export function cursorWindow() {
  const cursor = view.cursor;
  if (!cursor.visible || !frameCanvas.width) return null;
  const cells = cellColours();
  const field = region(cells, Math.floor(cursor.x / CELL_WIDTH), Math.floor(cursor.y / CELL_HEIGHT));
  let box = field;
  if (field.top > 0) {
    const around = region(cells, field.left, field.top - 1);
    const whole = (around.right - around.left + 1) * (around.bottom - around.top + 1) >= 0.9 * cells.columns * cells.rows;
    if (!whole) {
      box = { left: Math.min(field.left, around.left), top: Math.min(field.top, around.top),
        right: Math.max(field.right, around.right), bottom: Math.max(field.bottom, around.bottom) };
    }
  }
  return { x: box.left * CELL_WIDTH, y: box.top * CELL_HEIGHT,
    w: (box.right - box.left + 1) * CELL_WIDTH, h: (box.bottom - box.top + 1) * CELL_HEIGHT };
}

export function insideCursorWindow(point) {
  const box = cursorWindow();
  return !!box && point.x >= box.x && point.x < box.x + box.w && point.y >= box.y && point.y < box.y + box.h;
}
