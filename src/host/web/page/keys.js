// Whether the program keeps a key from the browser, for keys that come
// before the program runs. The table (key_table.js) is made from the
// program's own key mapping when the site is built: for each key name and
// each physical key, bit m of its mask is set when the key is the program's
// with the modifiers m.
import { NAMED, PLACES, TYPED } from './key_table.js';

const bit = (mask, modifiers) => ((mask >>> modifiers) & 1) === 1;

export function keptWhileLoading(key, code, modifiers) {
  if (Object.hasOwn(NAMED, key)) return bit(NAMED[key], modifiers);
  const single = [...key].length === 1 && key.codePointAt(0) >= 0x20 && key.codePointAt(0) !== 0x7F;
  return (Object.hasOwn(PLACES, code) && bit(PLACES[code], modifiers)) || (single && bit(TYPED, modifiers));
}
