// Chromium driven through chromedriver's W3C WebDriver protocol, with
// Node's own fetch: no package from outside Debian.
import { spawn } from 'node:child_process';

export class Browser {
    static async start({ chromedriver, chromium, port, profile, downloads }) {
        const driver = spawn(chromedriver, [`--port=${port}`], { stdio: 'ignore' });
        const base = `http://127.0.0.1:${port}`;
        for (let tries = 0; ; ++tries) {
            try {
                if ((await fetch(`${base}/status`)).ok)
                    break;
            } catch (error) {
                if (tries > 100)
                    throw new Error('chromedriver did not start: ' + error);
            }
            await new Promise(resolve => setTimeout(resolve, 100));
        }
        const browser = new Browser(driver, base);
        const session = await browser.send('POST', '/session', {
            capabilities: { alwaysMatch: {
                browserName: 'chrome',
                'goog:chromeOptions': {
                    binary: chromium,
                    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1280,900',
                           '--force-device-scale-factor=1', `--user-data-dir=${profile}`,
                           '--disable-background-networking', '--disable-component-update', '--no-first-run'],
                    prefs: { 'download.default_directory': downloads, 'download.prompt_for_download': false },
                },
                'goog:loggingPrefs': { performance: 'ALL', browser: 'ALL' },
            } },
        });
        browser.session = `/session/${session.sessionId}`;
        return browser;
    }

    constructor(driver, base) {
        this.driver = driver;
        this.base = base;
    }

    async send(method, path, body) {
        const response = await fetch(this.base + path, {
            method,
            headers: { 'Content-Type': 'application/json' },
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const answer = await response.json();
        if (!response.ok)
            throw new Error(`${method} ${path}: ${JSON.stringify(answer.value).slice(0, 500)}`);
        return answer.value;
    }

    command(method, path, body) {
        return this.send(method, this.session + path, body);
    }

    open(url) {
        return this.command('POST', '/url', { url });
    }

    // Runs `source` (a function body) in the page; `args` are its arguments.
    run(source, ...args) {
        return this.command('POST', '/execute/sync', { script: source, args });
    }

    async element(selector) {
        const found = await this.command('POST', '/element', { using: 'css selector', value: selector });
        return Object.values(found)[0];
    }

    // Gives the file input these files, as a user choosing them does.
    async chooseFiles(selector, paths) {
        const element = await this.element(selector);
        await this.command('POST', `/element/${element}/value`, { text: paths.join('\n') });
    }

    async click(selector) {
        await this.command('POST', `/element/${await this.element(selector)}/click`, {});
    }

    // Presses and releases a key (a WebDriver key code, e.g. '\uE015' for
    // the down arrow), sent to the element that has the focus.
    async press(key) {
        await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
            { type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }] });
    }

    // Every request made since the last call: { url, document } (the page
    // that made it; the browser's own pages' are chrome:// ones).
    async requests() {
        const entries = await this.command('POST', '/se/log', { type: 'performance' });
        return entries.map(entry => JSON.parse(entry.message).message)
            .filter(message => message.method === 'Network.requestWillBeSent')
            .map(message => ({ url: message.params.request.url, document: message.params.documentURL }));
    }

    async stop() {
        try {
            await this.command('DELETE', '', undefined);
        } finally {
            this.driver.kill();
        }
    }
}

export const Keys = { up: '\uE013', down: '\uE015', pageUp: '\uE00E', pageDown: '\uE00F', home: '\uE011', end: '\uE010' };
