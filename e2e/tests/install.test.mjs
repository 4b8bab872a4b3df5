import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { APP, Driver, freshHome, sleep } from '../wd.mjs';
import { appPid, appWindows } from '../x11.mjs';
import { activateWindow, pressKeys } from '../keys.mjs';

const SOURCE = join(import.meta.dirname, '..', '..');
const BUILD = dirname(APP);
const ID = 'com.mirak.quorix';
const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256];

// One install into a fresh prefix serves every check below, as a user's `cmake --install` would.
let prefix;
before(() => {
  prefix = mkdtempSync(join(tmpdir(), 'quorix-prefix-'));
  execFileSync('cmake', ['--install', BUILD, '--prefix', prefix], { stdio: ['ignore', 'ignore', 'inherit'] });
});
after(() => rmSync(prefix, { recursive: true, force: true }));

const run = (cmd, args) => {
  const r = spawnSync(cmd, args, { encoding: 'utf8' });
  return { status: r.status, out: `${r.stdout}${r.stderr}` };
};

function desktopEntry(path) {
  const fields = {};
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    const m = line.match(/^([A-Za-z]+)=(.*)$/);
    if (m) fields[m[1]] = m[2];
  }
  return fields;
}

test('the install puts the program, manual, launcher, icons and metadata where a desktop finds them', () => {
  assert.ok(existsSync(join(prefix, 'bin', 'quorix')));
  // The manual lives only under share/, so a program that finds it looked there.
  assert.equal(existsSync(join(prefix, 'bin', 'README.html')), false);
  assert.deepEqual(
    readFileSync(join(prefix, 'share', 'quorix', 'README.html')),
    readFileSync(join(SOURCE, 'resources', 'README.html')),
  );

  const entryPath = join(prefix, 'share', 'applications', `${ID}.desktop`);
  const validated = run('desktop-file-validate', [entryPath]);
  assert.equal(validated.status, 0, validated.out);
  // Hints may stay (two main categories are wanted); errors and warnings may not.
  assert.doesNotMatch(validated.out, /error:|warning:/, validated.out);
  const entry = desktopEntry(entryPath);
  assert.equal(entry.Name, 'Quorix');
  assert.equal(entry.Icon, ID);
  assert.deepEqual(entry.Categories.split(';').filter(Boolean), ['Graphics', 'Office']);
  assert.ok(existsSync(join(prefix, 'bin', entry.Exec.split(' ')[0])), `Exec=${entry.Exec} names the installed program`);
  // The program opens no file given to it, so the entry claims no file types and passes none.
  assert.equal(entry.MimeType, undefined);
  assert.doesNotMatch(entry.Exec, /%[fFuU]/);

  for (const size of ICON_SIZES) {
    const icon = join(prefix, 'share', 'icons', 'hicolor', `${size}x${size}`, 'apps', `${ID}.png`);
    const format = execFileSync('identify', ['-format', '%m %wx%h %A', icon], { encoding: 'utf8' });
    assert.equal(format, `PNG ${size}x${size} True`, icon);
  }

  // validate-tree checks the metadata and that its launchable names an installed desktop entry.
  const tree = run('appstreamcli', ['validate-tree', '--no-net', '--strict', prefix]);
  assert.equal(tree.status, 0, tree.out);
});

const builtVersion = () => /^CMAKE_PROJECT_VERSION:STATIC=(.+)$/m.exec(readFileSync(join(BUILD, 'CMakeCache.txt'), 'utf8'))[1];

test('the copyright file gives the licence of the program, of every embedded font and of every bundled package', () => {
  const copyright = readFileSync(join(prefix, 'share', 'doc', 'quorix', 'copyright'), 'utf8');
  assert.match(copyright, /^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/\n/);
  const paragraphs = copyright.split('\n\n').map((p) => Object.fromEntries(
    p.split(/\n(?=\S)/).map((field) => [field.slice(0, field.indexOf(':')), field.slice(field.indexOf(':') + 1).trim()]),
  ));
  const filesOf = (pattern) => paragraphs.find((p) => p.Files === pattern);
  // Every licence named is given in full, in its own paragraph or in the one that names it.
  const texts = new Set(paragraphs.filter((p) => !p.Files && p.License?.includes('\n')).map((p) => p.License.split('\n')[0]));
  const given = (p) => p.License.includes('\n') || texts.has(p.License);
  assert.equal(filesOf('*').License, 'MIT');
  assert.ok(given(filesOf('*')));
  const fonts = readdirSync(join(SOURCE, 'frontend', 'public', 'fonts'));
  const bundled = JSON.parse(readFileSync(join(BUILD, 'frontend-packages.json'), 'utf8'));
  assert.ok(bundled.some((p) => p.name === 'react') && bundled.some((p) => p.name === 'konva'), 'the bundle\'s packages were listed');
  for (const pattern of [...fonts.map((f) => `frontend/public/fonts/${f}`), ...bundled.map((p) => `frontend/node_modules/${p.name}/*`)]) {
    const paragraph = filesOf(pattern);
    assert.ok(paragraph, `${pattern} has a paragraph`);
    assert.ok(paragraph.Copyright && paragraph.License && given(paragraph), `${pattern}: ${JSON.stringify(paragraph).slice(0, 300)}`);
  }
  // The MIT notices of the packages themselves, not a text standing in for them.
  assert.match(filesOf('frontend/node_modules/react/*').License, /Copyright \(c\) Meta Platforms, Inc\. and affiliates\./);

  const manual = run('man', ['--warnings', '-l', join(prefix, 'share', 'man', 'man1', 'quorix.1.gz')]);
  assert.equal(manual.status, 0);
  assert.match(manual.out, new RegExp(`Quorix ${builtVersion().replaceAll('.', '\\.')}`));
  assert.doesNotMatch(manual.out, /warning/i, manual.out);
  const changelog = execFileSync('zcat', [join(prefix, 'share', 'doc', 'quorix', 'changelog.gz')], { encoding: 'utf8' });
  assert.match(changelog.split('\n')[0], new RegExp(`^quorix \\(${builtVersion().replaceAll('.', '\\.')}\\) `));
});

test('the Debian package carries the build\'s version and passes lintian without an error or a warning', () => {
  const out = mkdtempSync(join(tmpdir(), 'quorix-deb-'));
  try {
    execFileSync('cpack', ['-G', 'DEB', '--config', join(BUILD, 'CPackConfig.cmake'), '-B', out], { stdio: ['ignore', 'ignore', 'inherit'] });
    const deb = join(out, readdirSync(out).find((f) => f.endsWith('.deb')));
    const field = (name) => execFileSync('dpkg-deb', ['-f', deb, name], { encoding: 'utf8' }).trim();
    assert.equal(field('Version'), builtVersion());
    assert.match(field('Maintainer'), /^[^<]+ <[^@\s>]+@[^@\s>]+\.[a-z]+>$/);
    const lintian = run('lintian', ['--tag-display-limit', '0', deb]);
    const tags = lintian.out.split('\n').filter((l) => /^[EW]: /.test(l));
    assert.deepEqual(tags, [], lintian.out);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});

// A stand-in for the user's web browser: the desktop's default handler of HTML files, which records what
// it was asked to open.
function fakeBrowser(home) {
  const opened = join(home.root, 'opened.txt');
  const script = join(home.root, 'browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  const apps = join(home.env.XDG_DATA_HOME, 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    join(apps, 'test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test Browser\nExec=${script} %u\nMimeType=text/html;\n`,
  );
  writeFileSync(join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'), '[Default Applications]\ntext/html=test-browser.desktop\n');
  return async (count, log) => {
    for (let i = 0; i < 400; i++) {
      const lines = existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : [];
      if (lines.length >= count) return lines.map((l) => (l.startsWith('file:') ? fileURLToPath(l) : l));
      await sleep(50);
    }
    const asked = existsSync(opened) ? readFileSync(opened, 'utf8') : 'nothing';
    const failures = readFileSync(log, 'utf8').split('\n').filter((l) => l.startsWith('Failed to open'));
    throw new Error(`the browser was asked to open ${asked}, not ${count} file(s); ${failures.join('; ')}`);
  };
}

// The application's open menus: its mapped pop-up windows.
function menuPopups(pid) {
  const r = spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { encoding: 'utf8' });
  return r.stdout
    .split('\n')
    .filter(Boolean)
    .filter((id) => {
      const info = spawnSync('xwininfo', ['-id', id], { encoding: 'utf8' }).stdout ?? '';
      return /Override Redirect State: yes/.test(info);
    });
}

async function untilMenuShown(pid, before) {
  for (let i = 0; i < 200; i++) {
    const shown = menuPopups(pid);
    if (shown.some((id) => !before.includes(id))) return shown;
    await sleep(50);
  }
  throw new Error('no menu opened');
}

test('the installed program starts, and Help > User Manual opens the installed manual', async () => {
  const home = freshHome('install');
  const openedFiles = fakeBrowser(home);
  const manual = join(prefix, 'share', 'quorix', 'README.html');
  const driver = await Driver.start({ env: home.env, name: 'install' });
  let session;
  try {
    session = await driver.session([], join(prefix, 'bin', 'quorix'));
    let main;
    for (let i = 0; i < 300 && !main; i++) {
      main = appWindows().find((w) => w.width === 1200 && w.viewable);
      if (!main) await sleep(50);
    }
    assert.ok(main, 'the main window was shown');
    // The launcher entry is matched to the running window by its class.
    const entry = desktopEntry(join(prefix, 'share', 'applications', `${ID}.desktop`));
    const wmClass = execFileSync('xprop', ['-id', main.id, 'WM_CLASS'], { encoding: 'utf8' });
    assert.ok(wmClass.includes(`"${entry.StartupWMClass}"`), wmClass);

    // F10 opens the first menu, Left wraps round to Help, Down selects its User Manual. Each key waits for
    // the menu it opens, which takes the keyboard only once it is shown.
    const pid = appPid(driver.proc.pid);
    activateWindow(main.id);
    pressKeys('F10');
    const first = await untilMenuShown(pid, []);
    pressKeys('Left');
    await untilMenuShown(pid, first);
    pressKeys('Down', 'Return');
    assert.deepEqual(await openedFiles(1, driver.log), [manual]);

    assert.deepEqual(await session.invoke('open_resource_file', { filename: 'README.html' }), { ok: true, value: null });
    assert.deepEqual(await openedFiles(2, driver.log), [manual, manual]);
    await session.screenshot('install-main');
  } finally {
    if (session) await session.quit();
    await driver.stop();
  }
});
