// Writes the package's machine-readable copyright file: the hand-written part (the program and the
// embedded fonts) with the program's licence from LICENSE, and one paragraph for each npm package whose
// code the front-end bundle holds, as the bundler listed them, each with its own licence text.
//
//   node tools/debian-copyright.mjs TEMPLATE LICENSE PACKAGES_JSON FRONTEND_DIR MAINTAINER OUT
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [template, licenseFile, packagesFile, frontendDir, maintainer, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: debian-copyright.mjs TEMPLATE LICENSE PACKAGES_JSON FRONTEND_DIR MAINTAINER OUT');
  process.exit(2);
}
const fail = (message) => {
  console.error(`debian-copyright: ${message}`);
  process.exit(1);
};

/** A text as the continuation lines of a field: each line indented, an empty line as " .". */
function asContinuation(text) {
  const lines = text.replace(/\r\n?/g, '\n').replace(/\t/g, '        ').split('\n').map((l) => l.trimEnd());
  while (lines.length && lines[0] === '') lines.shift();
  while (lines.length && lines.at(-1) === '') lines.pop();
  return lines.map((l) => (l === '' ? ' .' : ` ${l}`)).join('\n');
}

/** An SPDX expression as the copyright format writes one: "(MPL-2.0 OR Apache-2.0)" is "MPL-2.0 or Apache-2.0". */
const licenseName = (spdx) => spdx.replace(/[()]/g, '').replace(/\s+OR\s+/g, ' or ').replace(/\s+AND\s+/g, ' and ').trim();

/**
 * The copyright notices of a licence text: "Copyright (c) 2015 A" is "2015 A", a notice's indented next line
 * belongs to it, and a bare "Copyright" heads the "(c) ..." lines under it. The licence's own prose ("the
 * above copyright notice") is none.
 */
export function copyrightNotices(text) {
  const notices = [];
  let heading = false;
  const lines = text.split('\n');
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].trim();
    const mark = /^(copyright\b\s*(\(c\)|©)?|\(c\)|©)\s*|^.*?\bcopyright\s*(\(c\)|©)\s*/i.exec(line);
    if (!line || /notice|holder|law/i.test(line) || !(mark || heading)) {
      heading = false;
      continue;
    }
    let notice = mark ? line.slice(mark[0].length) : line;
    while (notice && /^\s+\S/.test(lines[i + 1] ?? '') && !/copyright|^\s*(\(c\)|©)/i.test(lines[i + 1])) {
      notice += ` ${lines[++i].trim()}`;
    }
    heading = notice === '';
    if (notice) notices.push(notice.replace(/^(\(c\)|©)\s*/i, '').trim());
  }
  return [...new Set(notices)];
}

const LICENSE_FILE = /^([\w-]+-)?(licen[cs]e|copying)(\.(md|txt|markdown))?$/i;

function paragraph({ name, version, folder }) {
  const dir = join(frontendDir, folder);
  const manifest = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
  const spdx = typeof manifest.license === 'string' ? manifest.license : manifest.license?.type;
  if (!spdx) fail(`${name} ${version} names no licence in its package.json`);
  const file = readdirSync(dir).find((f) => LICENSE_FILE.test(f));
  if (!file) fail(`${name} ${version} ships no licence file, so its notice cannot be reproduced`);
  // A package that is itself a bundle (the bundler's helpers) lists what its own published files hold
  // after its licence; only its own code is in this bundle.
  const text = readFileSync(join(dir, file), 'utf8').split(/^#+\s*licen[cs]es of bundled dependencies/im)[0];
  const notices = copyrightNotices(text);
  const author = typeof manifest.author === 'string' ? manifest.author : manifest.author?.name;
  const copyright = notices.length ? notices : [author ?? `the authors of ${name}`];
  return [
    `Files: frontend/${folder}/*`,
    `Copyright: ${copyright[0]}`,
    ...copyright.slice(1).map((c) => ` ${c}`),
    `License: ${licenseName(spdx)}`,
    asContinuation(text),
    `Comment: ${name} ${version}, bundled into the program's front end.`,
  ].join('\n');
}

const packages = JSON.parse(readFileSync(packagesFile, 'utf8'));
if (!Array.isArray(packages) || packages.length === 0) fail(`${packagesFile} lists no bundled package`);
for (const p of packages) if (!existsSync(join(frontendDir, p.folder, 'package.json'))) fail(`${p.name} is not installed`);

const programLicense = readFileSync(licenseFile, 'utf8')
  .split('\n')
  // The notice is the paragraph's Copyright field; the licence paragraph holds the terms.
  .filter((l, i) => !(i < 4 && (/^MIT License$/.test(l.trim()) || /^Copyright/.test(l.trim()))))
  .join('\n');

const filled = readFileSync(template, 'utf8')
  .replaceAll('@QUORIX_MAINTAINER@', maintainer)
  .replace('@BUNDLED_PACKAGES@\n', `${packages.map(paragraph).join('\n\n')}\n\n`)
  .replace('@PROGRAM_LICENSE@', asContinuation(programLicense));
writeFileSync(out, filled);
