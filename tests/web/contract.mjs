// What the page and the program both name, read from the program's C++ headers, so a test of the
// page's JavaScript compares it with the values the program was built with, not with a copy of them.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

function header(path) {
  // Comments out, so that a value named in one is never taken for the definition.
  return readFileSync(`${root}/${path}`, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '').replace(/\/\/.*$/gm, '');
}

/** The number an `inline constexpr` in `path` gives `name`. */
export function cppConstant(path, name) {
  const found = header(path).match(new RegExp(`\\b${name}\\s*=\\s*(\\d+)\\s*;`));
  if (!found) throw new Error(`${path} defines no ${name}`);
  return Number(found[1]);
}

/** The enumerators of `enum class name` in `path`, as { enumerator: number }. */
export function cppEnum(path, name) {
  const found = header(path).match(new RegExp(`enum\\s+class\\s+${name}\\b[^{]*\\{([^}]*)\\}`));
  if (!found) throw new Error(`${path} defines no enum class ${name}`);
  const entries = {};
  for (const item of found[1].split(',').map((text) => text.trim()).filter(Boolean)) {
    const entry = item.match(/^(\w+)\s*=\s*(\d+)$/);
    if (!entry) throw new Error(`${path}: ${name}'s "${item}" has no number of its own`);
    entries[entry[1]] = Number(entry[2]);
  }
  return entries;
}

export const defaultWebSocketPort = cppConstant('src/platform/wire/DefaultPorts.h', 'kDefaultWebSocketPort');
export const pageSocketEvent = cppEnum('src/platform/net/browser/PageSocketEvent.h', 'PageSocketEvent');
