// Headless Chromium driven through its DevTools protocol over a pipe
// (--remote-debugging-pipe: commands go in on fd 3, answers and events come out on fd 4,
// each message a JSON text ended by a NUL byte). No WebSocket, no npm package.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Debian's chromium: BRENFOLD_CHROMIUM when set, else the first of these names on PATH.
// How a test run ends besides a failed check: skipped (SKIP, which CTest reads as
// skipped) or failed, with its message; thrown, so that the clean-ups on the way out run.
export const SKIP = 77;
export class Outcome extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

// A test's own ends: fail and skip, thrown as Outcomes.
export function fail(message) {
  throw new Outcome(1, `FAILED: ${message}`);
}
export function skip(reason) {
  throw new Outcome(SKIP, `SKIPPED: ${reason}`);
}

// The end of a test's scratch folder: removed, but kept (and named) where a check failed and
// BRENFOLD_KEEP is set, to be looked into.
export function removeScratch(scratch, failures) {
  if (failures.length === 0 || !process.env.BRENFOLD_KEEP) fs.rmSync(scratch, { recursive: true, force: true });
  else console.error(`kept ${scratch}`);
}

// The end of a test's run: its failed checks (the first `most` of them) and exit status 1,
// else "passed".
export function reportFailures(failures, most = Infinity) {
  if (failures.length > 0) {
    for (const failure of failures.slice(0, most)) console.error(`FAILED: ${failure}`);
    if (failures.length > most) console.error(`... and ${failures.length - most} more`);
    process.exitCode = 1;
    return;
  }
  console.log('passed');
}

// Runs a test's main: an Outcome ends the run with its code and message, anything else
// thrown fails it.
export function runTest(main) {
  main().catch((error) => {
    if (error instanceof Outcome) {
      (error.code === SKIP ? console.log : console.error)(error.message);
      process.exitCode = error.code;
    } else {
      console.error(`FAILED: ${error.stack ?? error}`);
      process.exitCode = 1;
    }
  });
}

export function findChromium() {
  const named = process.env.BRENFOLD_CHROMIUM;
  if (named) return fs.existsSync(named) ? named : null;
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(dir || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

export class Browser {
  static async launch(executable, { env = process.env, args: extra = [] } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brenfold-chromium-'));
    const args = [
      '--headless',
      `--user-data-dir=${profile}`,
      '--remote-debugging-pipe',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-gpu',
      '--disable-dev-shm-usage',
      '--mute-audio',
      ...extra,
      'about:blank',
    ];
    // The sandbox refuses to start as root; everyone else keeps it.
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    const child = spawn(executable, args, {
      env,
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
    });
    const browser = new Browser(child, profile);
    try {
      await browser.send('Browser.getVersion', {}, undefined, 30000);
    } catch (error) {
      child.kill('SIGKILL');
      fs.rmSync(profile, { recursive: true, force: true });
      throw error;
    }
    return browser;
  }

  #child;
  #profile;
  #nextId = 1;
  #pending = new Map();
  #listeners = new Set();
  #buffer = Buffer.alloc(0);
  #stderr = '';
  #exited = null;

  constructor(child, profile) {
    this.#child = child;
    this.#profile = profile;
    child.stderr.on('data', (chunk) => {
      this.#stderr = (this.#stderr + chunk.toString()).slice(-4000);
    });
    child.stdio[4].on('data', (chunk) => this.#receive(chunk));
    child.stdio[3].on('error', () => {});
    child.on('exit', (code, signal) => {
      this.#exited = `chromium exited (${signal ?? code}): ${this.#stderr.trim()}`;
      for (const { reject } of this.#pending.values()) reject(new Error(this.#exited));
      this.#pending.clear();
    });
    child.on('error', (error) => {
      this.#exited = `chromium did not start: ${error.message}`;
      for (const { reject } of this.#pending.values()) reject(new Error(this.#exited));
      this.#pending.clear();
    });
  }

  #receive(chunk) {
    this.#buffer = Buffer.concat([this.#buffer, chunk]);
    for (let end = this.#buffer.indexOf(0); end >= 0; end = this.#buffer.indexOf(0)) {
      const message = JSON.parse(this.#buffer.subarray(0, end).toString('utf8'));
      this.#buffer = this.#buffer.subarray(end + 1);
      if (message.id !== undefined) {
        const waiter = this.#pending.get(message.id);
        if (!waiter) continue;
        this.#pending.delete(message.id);
        if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
        else waiter.resolve(message.result);
      } else {
        for (const listener of this.#listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined, timeoutMs = 60000) {
    if (this.#exited) return Promise.reject(new Error(this.#exited));
    const id = this.#nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.#pending.delete(id);
        reject(new Error(`${method}: no answer from chromium in ${timeoutMs} ms`));
      }, timeoutMs);
      this.#pending.set(id, {
        method,
        resolve: (value) => (clearTimeout(timer), resolve(value)),
        reject: (error) => (clearTimeout(timer), reject(error)),
      });
      this.#child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Calls `listener` with the parameters of every event of that name (and session) until
  // the function it answers is called.
  listen(method, sessionId, listener) {
    const forward = (message) => {
      if (message.method === method && message.sessionId === sessionId) listener(message.params);
    };
    this.#listeners.add(forward);
    return () => this.#listeners.delete(forward);
  }

  // Resolves with the first event of that name (and session) that `accept` takes.
  waitFor(method, sessionId, accept = () => true, timeoutMs = 60000) {
    return new Promise((resolve, reject) => {
      const listener = (message) => {
        if (message.method !== method || message.sessionId !== sessionId) return;
        if (!accept(message.params)) return;
        this.#listeners.delete(listener);
        clearTimeout(timer);
        resolve(message.params);
      };
      const timer = setTimeout(() => {
        this.#listeners.delete(listener);
        reject(new Error(`no ${method} from chromium in ${timeoutMs} ms`));
      }, timeoutMs);
      this.#listeners.add(listener);
    });
  }

  // A new tab with its own session, showing about:blank.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    await this.send('Page.enable', {}, sessionId);
    await this.send('Page.setLifecycleEventsEnabled', { enabled: true }, sessionId);
    await this.send('Runtime.enable', {}, sessionId);
    return new Page(this, sessionId);
  }

  async close() {
    if (!this.#exited) {
      const exited = new Promise((resolve) => this.#child.once('exit', resolve));
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.#child.kill('SIGKILL'), 10000);
      await exited;
      clearTimeout(timer);
    }
    fs.rmSync(this.#profile, { recursive: true, force: true });
  }
}

export class Page {
  #browser;
  #sessionId;

  constructor(browser, sessionId) {
    this.#browser = browser;
    this.#sessionId = sessionId;
  }

  // A DevTools command to this tab.
  send(method, params = {}, timeoutMs = 60000) {
    return this.#browser.send(method, params, this.#sessionId, timeoutMs);
  }

  // The next event of that name from this tab that `accept` takes.
  waitFor(method, accept = () => true, timeoutMs = 60000) {
    return this.#browser.waitFor(method, this.#sessionId, accept, timeoutMs);
  }

  // Navigates to `url` and waits for the load of the document it brought. The load of the
  // document before it (a link that a test has just followed) may come in after the
  // navigation has begun, even in the same read as its answer: loads are told apart by
  // their loader.
  async goto(url, timeoutMs = 60000) {
    const loaded = new Set();
    let wake = () => {};
    const stop = this.#browser.listen('Page.lifecycleEvent', this.#sessionId, (params) => {
      if (params.name !== 'load') return;
      loaded.add(params.loaderId);
      wake();
    });
    try {
      const { errorText, loaderId } = await this.send('Page.navigate', { url });
      if (errorText) throw new Error(`loading ${url}: ${errorText}`);
      await new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`${url} did not load in ${timeoutMs} ms`)), timeoutMs);
        wake = () => {
          if (!loaded.has(loaderId)) return;
          clearTimeout(timer);
          resolve();
        };
        wake();
      });
    } finally {
      stop();
    }
  }

  // Waits, after goto(), until the page has settled: it is loaded, every picture and media
  // element it holds has loaded or failed, and the tasks their load and error events
  // queued have run. Gives up after `timeoutMs`, leaving what the page holds to the checks.
  async settle(timeoutMs = 10000) {
    await this.evaluate((timeout) => new Promise((resolve) => {
      const deadline = Date.now() + timeout;
      const pending = () =>
        document.readyState !== 'complete' ||
        [...document.images].some((image) => !image.complete) ||
        [...document.querySelectorAll('audio, video')].some(
          (media) => media.networkState === HTMLMediaElement.NETWORK_LOADING);
      const check = () => {
        let waiting = false;
        try {
          waiting = pending();
        } catch {
          // a page that took the names away: nothing left to wait for
        }
        if (waiting && Date.now() < deadline) setTimeout(check, 10);
        else setTimeout(() => setTimeout(resolve, 0), 0);
      };
      check();
    }), timeoutMs);
  }

  // Runs `fn` in the page with the JSON-able `arg` and answers its JSON-able result.
  async evaluate(fn, arg) {
    const { result, exceptionDetails } = await this.#browser.send(
      'Runtime.evaluate',
      {
        expression: `(${fn.toString()})(${JSON.stringify(arg)})`,
        returnByValue: true,
        awaitPromise: true,
      },
      this.#sessionId,
    );
    if (exceptionDetails) {
      throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  }
}
