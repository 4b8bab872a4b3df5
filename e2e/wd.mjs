// A small W3C WebDriver client for WebKitWebDriver driving the real application.

import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, openSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import net from 'node:net';
import { appWindows } from './x11.mjs';

export const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
export const APP = resolve(process.env.QUORIX_APP ?? join(import.meta.dirname, '..', 'build', 'quorix'));
export const OUT = resolve(process.env.QUORIX_E2E_OUT ?? join(import.meta.dirname, 'out'));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function freePort() {
  return new Promise((res, rej) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
    srv.on('error', rej);
  });
}

async function request(base, method, path, body, timeoutMs = 60000) {
  const res = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const json = await res.json();
  if (!res.ok) {
    const v = json.value ?? {};
    throw new Error(`${method} ${path}: ${v.error ?? res.status} ${v.message ?? ''}`);
  }
  return json.value;
}

/**
 * A home of its own for one run of the application: data, cache and config folders, and the spooler tools'
 * settings of its own: no lpoptions or client.conf of the user's (nor the root user's in /etc/cups), no LPDEST
 * or PRINTER, and a print server that is not running unless the test names its own CUPS_SERVER.
 */
export function freshHome(name) {
  const root = mkdtempSync(join(tmpdir(), `quorix-e2e-${name}-`));
  const folders = {
    HOME: root,
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_CONFIG_HOME: join(root, 'config'),
    CUPS_SERVERROOT: join(root, 'cups'),
  };
  for (const dir of Object.values(folders)) mkdirSync(dir, { recursive: true });
  // An undefined value leaves the variable out of the child's environment.
  const env = { ...folders, CUPS_SERVER: join(root, 'cups', 'no-server.sock'), LPDEST: undefined, PRINTER: undefined };
  return { root, env };
}

function childPids(pid) {
  try {
    return execFileSync('ps', ['-o', 'pid=', '--ppid', String(pid)], { encoding: 'utf8' })
      .split('\n')
      .map((l) => Number(l.trim()))
      .filter((n) => n > 0);
  } catch {
    return []; // ps exits 1 when there are none
  }
}

/** Whether a process of this id still runs. */
export function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

export class Driver {
  constructor(proc, base, log) {
    this.proc = proc;
    this.base = base;
    this.log = log;
  }

  /** Starts WebKitWebDriver with the given environment; the application inherits it. */
  static async start({ env = {}, name = 'run' } = {}) {
    mkdirSync(OUT, { recursive: true });
    const port = await freePort();
    const log = join(OUT, `${name}.driver.log`);
    const fd = openSync(log, 'w');
    const proc = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, ...env },
      stdio: ['ignore', fd, fd],
    });
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; i < 100; i++) {
      try {
        await request(base, 'GET', '/status', undefined, 1000);
        return new Driver(proc, base, log);
      } catch {
        await sleep(50);
      }
    }
    proc.kill();
    throw new Error('WebKitWebDriver did not start');
  }

  /**
   * Starts `binary` with `args` and answers its session once its page is at `origin` (another program than
   * the application, such as a benchmark's peer, names the origin of its own page).
   */
  async session(args = [], binary = APP, { origin = 'app://localhost' } = {}) {
    const value = await request(
      this.base,
      'POST',
      '/session',
      { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } } },
      60000,
    );
    const session = new Session(this.base, value.sessionId, value.capabilities);
    // The program asks for its main page once the splash's page has loaded; until then the view holds the
    // empty document it was made with, whose scripts the bridge does not answer.
    await session.waitFor(`return location.origin === arguments[0]`, { timeoutMs: 60000, args: [origin] });
    return session;
  }

  /**
   * Ends the driver and the application it started. The application outlives the driver for a moment, and
   * its windows with it: the next test would find them on the screen, so it is waited for, and killed when
   * it lingers.
   */
  async stop() {
    const apps = childPids(this.proc.pid);
    this.proc.kill('SIGTERM');
    await new Promise((r) => (this.proc.exitCode !== null ? r() : this.proc.once('exit', r)));
    const alive = isAlive;
    const end = Date.now() + 10000;
    while (apps.some(alive) && Date.now() < end) await sleep(50);
    for (const pid of apps.filter(alive)) process.kill(pid, 'SIGKILL');
  }
}

export class Session {
  constructor(base, id, capabilities = {}) {
    this.base = base;
    this.id = id;
    // What the driver says of the application: browserName and browserVersion from its application info.
    this.capabilities = capabilities;
  }

  cmd(method, path, body, timeoutMs) {
    return request(this.base, method, `/session/${this.id}${path}`, body, timeoutMs);
  }

  execute(script, ...args) {
    return this.cmd('POST', '/execute/sync', { script, args });
  }

  executeAsync(script, ...args) {
    return this.cmd('POST', '/execute/async', { script, args });
  }

  /** Calls a native command from the page; resolves {ok, value} or {ok: false, error}. */
  invoke(cmd, args) {
    return this.executeAsync(
      `const [cmd, args, done] = arguments;
       const message = args === null ? { cmd } : { cmd, args };
       window.webkit.messageHandlers.ipc.postMessage(message).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: String(error && error.message !== undefined ? error.message : error) }));`,
      cmd,
      args === undefined ? null : args,
    );
  }

  // The bound is for a fault: on a busy two-core machine the page can take many times its usual time.
  async waitFor(script, { timeoutMs = 30000, intervalMs = 50, args = [] } = {}) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      try {
        last = await this.execute(script, ...args);
        if (last) return last;
      } catch (error) {
        // The driver answers "unknown error" when the page cannot run a script just then (on a busy machine,
        // while the application's page is still being set up); the next poll gets through. A fault of the
        // script itself is a "javascript error", and fails at once.
        if (!/: unknown error/.test(String(error.message))) throw error;
        last = error.message;
      }
      await sleep(intervalMs);
    }
    throw new Error(`timed out waiting for: ${script} (last: ${JSON.stringify(last)})`);
  }

  async find(css) {
    const el = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return el[ELEMENT];
  }

  async click(css) {
    const id = await this.find(css);
    return this.cmd('POST', `/element/${id}/click`, {});
  }

  async type(css, text) {
    const id = await this.find(css);
    return this.cmd('POST', `/element/${id}/value`, { text });
  }

  actions(actions) {
    return this.cmd('POST', '/actions', { actions });
  }

  /**
   * A picture of the application's main window, from the X server. WebKit's own picture of the view never
   * comes when the view paints without GPU acceleration, as it does on machines without a GPU.
   */
  async screenshot(name) {
    mkdirSync(OUT, { recursive: true });
    const path = join(OUT, `${name}.png`);
    const windows = appWindows().filter((w) => w.viewable);
    const main = windows.sort((a, b) => b.width * b.height - a.width * a.height)[0];
    if (!main) throw new Error('no window of the application is shown');
    // Whatever was drawn last has reached the screen once the page has rendered two more frames.
    await this.executeAsync(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);
    execFileSync('import', ['-window', main.id, path]);
    return path;
  }

  async quit() {
    try {
      await request(this.base, 'DELETE', `/session/${this.id}`, undefined, 15000);
    } catch {
      /* the application may already be gone */
    }
  }
}

/** Starts a driver and a session of the application in a fresh home; `run(session, ctx)` does the rest. */
export async function withApp(name, run, { env = {} } = {}) {
  const home = freshHome(name);
  const driver = await Driver.start({ env: { ...home.env, ...env }, name });
  let session;
  try {
    session = await driver.session();
    return await run(session, { home, driver });
  } finally {
    if (session) await session.quit();
    await driver.stop();
  }
}

/**
 * Polls `check` until it answers something truthy, and answers that; fails after `timeoutMs`. The bound is
 * for a fault, not for the machine's speed: printer filters and exports on a busy two-core machine take
 * many times what they take on an idle one.
 */
export async function until(check, what, { timeoutMs = 60000, intervalMs = 100 } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(intervalMs);
  }
}

export { sleep };
