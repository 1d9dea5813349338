// The page in headless Chromium, used as a user uses it: files given to
// its file inputs, the list walked with the keys, the canvas's pixels read
// back and compared with the samples' expected pictures (tests/read, made
// from the closed forms) and with the screen's closed form, Save PNG and
// Save all as PNG compared with the converter's bytes, and every request
// the page makes logged: none may leave the server on 127.0.0.1.
// Usage: node page_test.mjs PAGE_FOLDER SAMPLES PNG_OF WORK_FOLDER [ORVANE_CONVERT]
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { readPng } from './png-pixels.mjs';
import { Browser, Keys } from './webdriver.mjs';

const [pageFolder, samples, pngOf, work, converter] = process.argv.slice(2).map(argument => path.resolve(argument));
let failures = 0;
let checks = 0;

function check(condition, what) {
    ++checks;
    if (!condition) {
        ++failures;
        console.log('FAILED: ' + what);
    }
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

async function waitFor(test, what, timeout = 15000) {
    const end = Date.now() + timeout;
    for (;;) {
        const value = await test();
        if (value)
            return value;
        if (Date.now() > end)
            throw new Error('timed out waiting for ' + what);
        await sleep(25);
    }
}

function freePort() {
    return new Promise(resolve => {
        const server = net.createServer().listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// The README's command: Python's static server, each request it answers logged.
async function startServer(port) {
    const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', pageFolder, String(port)],
                         { stdio: ['ignore', 'ignore', 'pipe'] });
    server.log = [];
    server.stderr.on('data', data => server.log.push(...data.toString().split('\n').filter(Boolean)));
    await waitFor(() => fetch(`http://127.0.0.1:${port}/`).then(r => r.ok, () => false), 'the server');
    return server;
}

// The plain colours' screen closed form: pixel (x, y) takes its cell's ink
// where bit 7 - x % 8 of byte 2048 t + 256 p + 32 c + x / 8 is set (row y =
// 64 t + 8 c + p), else its paper; the cell's attribute at 6144 + 32 (y / 8) + x / 8.
function screenClosedForm(bytes) {
    const rgba = new Uint8Array(256 * 192 * 4);
    for (let y = 0; y < 192; ++y)
        for (let x = 0; x < 256; ++x) {
            const offset = 2048 * (y >> 6) + 256 * (y & 7) + 32 * ((y >> 3) & 7) + (x >> 3);
            const attribute = bytes[6144 + 32 * (y >> 3) + (x >> 3)];
            const set = (bytes[offset] >> (7 - (x & 7))) & 1;
            const colour = set ? attribute & 7 : (attribute >> 3) & 7;
            rgba.set([colour & 2 ? 255 : 0, colour & 4 ? 255 : 0, colour & 1 ? 255 : 0, 255], (y * 256 + x) * 4);
        }
    return { width: 256, height: 192, rgba };
}

function samePixels(a, b) {
    return a.width === b.width && a.height === b.height && Buffer.compare(Buffer.from(a.rgba), Buffer.from(b.rgba)) === 0;
}

function smallestBitDepth(colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

const browserState = `
    const canvas = document.getElementById('picture');
    const items = [...document.querySelectorAll('#list li')];
    return { file: canvas.dataset.file, screen: canvas.dataset.screen, phase: canvas.dataset.flashPhase,
             hidden: canvas.hidden, status: document.getElementById('status').textContent,
             list: items.map(item => item.textContent),
             selected: items.findIndex(item => item.getAttribute('aria-selected') === 'true') };`;

const canvasPixels = `
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000)
        binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, phase: canvas.dataset.flashPhase, file: canvas.dataset.file,
             colours: canvas.dataset.colours,
             screen: canvas.dataset.screen, rgba: btoa(binary) };`;

async function main() {
    const downloads = path.join(work, 'downloads');
    fs.rmSync(work, { recursive: true, force: true });
    fs.mkdirSync(downloads, { recursive: true });
    const port = await freePort();
    const server = await startServer(port);
    const origin = `http://127.0.0.1:${port}`;
    const browser = await Browser.start({ chromedriver: '/usr/bin/chromedriver', chromium: '/usr/bin/chromium',
                                          port: await freePort(), profile: path.join(work, 'profile'), downloads });
    const requests = [];
    try {
        await run(browser, server, origin, downloads, requests);
    } finally {
        requests.push(...await browser.requests().catch(() => []));
        await browser.stop().catch(() => {});
        server.kill();
    }
    // Nothing leaves the machine: every request the page made went to the
    // server it came from, and no page asked any other host for anything
    // (the browser's own new tab page loads chrome:// resources).
    const pages = requests.filter(request => request.document?.startsWith(origin + '/'));
    const elsewhere = requests.filter(({ url }) => pages.some(page => page.url === url)
        ? !url.startsWith(origin + '/') && !/^(blob|data):/.test(url)
        : !/^(chrome|data|blob):/.test(url));
    check(elsewhere.length === 0, 'requests to other hosts: ' + elsewhere.map(request => request.url).join(', '));
    check(pages.some(({ url }) => url.endsWith('/orvane.wasm')), 'the request log holds the module\'s request');
    console.log(`requests the page made (${pages.length}):`);
    for (const url of new Set(pages.map(request => request.url)))
        console.log('  ' + url);
    console.log(`server log: ${server.log.length} lines, ${server.log.filter(line => / 200 /.test(line)).length} answered 200`);
    console.log(`${checks} checks, ${failures} failed`);
    process.exit(failures ? 1 : 0);
}

async function run(browser, server, origin, downloads, requests) {
    const state = () => browser.run(browserState);
    const pixels = async () => {
        const read = await browser.run(canvasPixels);
        return { ...read, rgba: Buffer.from(read.rgba, 'base64') };
    };
    const setChecked = async (id, checked) => {
        if ((await browser.run(`return document.getElementById('${id}').checked;`)) !== checked)
            await browser.click('#' + id);
        if (id === 'spectrum')
            colours = checked ? 'spectrum' : 'plain';
        // The keys walk the list wherever the focus is, but in a control.
        await browser.run(`document.getElementById('list').focus();`);
    };
    // The picture of `file` (screen `screen`) once drawn, in FLASH's first phase.
    let colours = 'plain';
    const drawn = async (file, screen = 0) => waitFor(async () => {
        const read = await pixels();
        return read.file === file && read.screen === String(screen) && read.phase === '0' && read.colours === colours && read;
    }, `${file} screen ${screen} drawn`);
    // The file Chromium saved, once whole; removed, so that the next of its name keeps it.
    const downloaded = async name => {
        const file = path.join(downloads, name);
        await waitFor(() => fs.existsSync(file) && !fs.readdirSync(downloads).some(f => f.endsWith('.crdownload')),
                      'download of ' + name);
        await sleep(50);
        const bytes = fs.readFileSync(file);
        fs.rmSync(file);
        return bytes;
    };
    const nativePng = (file, colours, index) =>
        execFileSync(pngOf, [file, colours, 'all', '0', String(index)], { stdio: 'pipe' });

    await browser.open(origin + '/');
    await waitFor(() => browser.run(`return document.body.dataset.ready === 'true';`), 'the page to start');

    // The choices are kept in local storage under the window's names and values.
    await setChecked('spectrum', true);
    await setChecked('all-formats', true);
    await setChecked('border', true);
    await browser.open(origin + '/');
    await waitFor(() => browser.run(`return document.body.dataset.ready === 'true';`), 'the page to start again');
    const kept = await browser.run(`return [document.getElementById('spectrum').checked,
        document.getElementById('all-formats').checked, document.getElementById('border').checked,
        localStorage.getItem('picture/colours'), localStorage.getItem('picture/formats'), localStorage.getItem('picture/border')];`);
    check(JSON.stringify(kept) === JSON.stringify([true, true, true, 'spectrum', 'all', 'on']), 'choices kept: ' + kept);
    await setChecked('spectrum', false);
    await setChecked('border', false);

    // Offline from here on: the page needs nothing more from the server.
    server.kill();
    requests.push(...await browser.requests());

    // Natural order, and a bad file's message, the converter's.
    const names = path.join(work, 'names');
    fs.mkdirSync(names);
    const inOrder = ['A1.scr', 'a02.scr', 'a2.scr', 'a10.scr', 'b.scr', '_x.scr', 'ä1.scr'];
    const screenSample = path.join(samples, 'screen', 'screen.scr');
    for (const name of [...inOrder].reverse())
        fs.copyFileSync(screenSample, path.join(names, name));
    fs.writeFileSync(path.join(names, 'broken.tzx'), 'ZXTape!\x1a\x01\x14 no blocks here');
    await browser.chooseFiles('#files', fs.readdirSync(names).map(name => path.join(names, name)));
    let seen = await waitFor(async () => { const s = await state(); return s.list.length === 8 && s; }, 'the list');
    const expectedList = ['A1.scr', 'a02.scr', 'a2.scr', 'a10.scr', 'b.scr', 'broken.tzx', '_x.scr', 'ä1.scr'];
    check(JSON.stringify(seen.list) === JSON.stringify(expectedList), 'natural order: ' + seen.list.join(' '));
    await browser.press(Keys.end);
    await drawn('ä1.scr');
    await browser.press(Keys.up);
    await drawn('_x.scr');
    await browser.press(Keys.up);
    seen = await waitFor(async () => { const s = await state(); return s.hidden && s.selected === 5 && s.status && s; }, 'the bad file');
    let message;
    try {
        nativePng(path.join(names, 'broken.tzx'), 'plain', 0);
    } catch (error) {
        message = error.stderr.toString().trim();
    }
    check(seen.status === 'broken.tzx: ' + message, `bad file's message "${seen.status}", the converter's "${message}"`);
    if (converter) {
        let line = '';
        try {
            execFileSync(converter, ['--formats', 'all', '-o', path.join(work, 'broken.png'), path.join(names, 'broken.tzx')],
                         { stdio: 'pipe' });
        } catch (error) {
            line = error.stderr.toString().trim();
        }
        check(line.endsWith(': ' + message), `orvane-convert's message "${line}" ends with the page's`);
    }
    await browser.press(Keys.up);
    await drawn('b.scr');  // the page goes on

    // Files dropped on the view open as chosen ones do, listed in natural
    // order (Chromium hands a page its files in a DataTransfer, as here).
    const droppedFiles = [['two-screens.tap', path.join(samples, 'tap', 'two-screens.tap')],
                          ['dropped.scr', screenSample]];
    await browser.run(`const transfer = new DataTransfer();
        for (const [name, data] of ${JSON.stringify(droppedFiles.map(([name, file]) =>
            [name, fs.readFileSync(file).toString('base64')]))})
            transfer.items.add(new File([Uint8Array.from(atob(data), c => c.charCodeAt(0))], name));
        const view = document.getElementById('view');
        view.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        view.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));`);
    seen = await waitFor(async () => { const s = await state(); return s.list.length === 2 && s.list[0] === s.file && s; },
                         'the dropped files listed');
    check(JSON.stringify(seen.list) === JSON.stringify(['dropped.scr', 'two-screens.tap']), 'dropped: ' + seen.list.join(' '));
    check(samePixels(await drawn('dropped.scr'), screenClosedForm(fs.readFileSync(screenSample))),
          'a dropped screen is drawn exactly');
    await browser.press(Keys.down);
    check(samePixels(await drawn('two-screens.tap'), readPng(fs.readFileSync(droppedFiles[0][1] + '.plain.png'))),
          'a dropped tape\'s screen is drawn exactly');

    // Every sample kind, through the file input, folder by folder, the list
    // walked down in plain colours and up in the Spectrum's.
    let flashed = false;
    let pngsCompared = 0;
    for (const folder of fs.readdirSync(samples).filter(f => fs.statSync(path.join(samples, f)).isDirectory()).sort()) {
        const files = fs.readdirSync(path.join(samples, folder)).filter(f => !/\.(png|screens|py)$/.test(f));
        await browser.chooseFiles('#files', files.map(f => path.join(samples, folder, f)));
        seen = await waitFor(async () => { const s = await state(); return s.list.length === files.length && s.list[0] === s.file && s; },
                             folder + "'s list");
        check([...seen.list].sort().join() === [...files].sort().join(), folder + ': every file listed');
        let lastScreen = 0;  // the screen the walk left the last file at
        for (let i = 0; i < seen.list.length; ++i) {
            const name = seen.list[i];
            lastScreen = 0;
            const file = path.join(samples, folder, name);
            if (i > 0)
                await browser.press(Keys.down);
            const shown = await drawn(name);
            const expected = readPng(fs.readFileSync(file + '.plain.png'));
            check(samePixels(shown, expected), `${folder}/${name}: canvas equals ${name}.plain.png`);
            // Save PNG: the converter's bytes, and the expected picture read back.
            await browser.click('#save');
            const game = fs.existsSync(file + '.screens');
            const saved = await downloaded(name.replace(/\.[^.]*$/, '') + (game ? '-1' : '') + '.png');
            check(Buffer.compare(saved, nativePng(file, 'plain', 0)) === 0, `${folder}/${name}: Save PNG equals the native PNG`);
            if (converter) {
                const converted = path.join(work, 'converted.png');
                execFileSync(converter, ['--formats', 'all', '--force', '-o', converted, file]);
                check(Buffer.compare(saved, fs.readFileSync(converted)) === 0, `${folder}/${name}: Save PNG equals orvane-convert's`);
            }
            const read = readPng(saved);
            check(samePixels(read, expected), `${folder}/${name}: the saved PNG shows the expected picture`);
            check(read.colourType !== 3 || read.bitDepth === smallestBitDepth(read.paletteSize),
                  `${folder}/${name}: palette of ${read.paletteSize} at bit depth ${read.bitDepth}`);
            ++pngsCompared;
            // Page Down and Page Up through a game file's screens.
            if (game) {
                const screens = fs.readFileSync(file + '.screens');
                const count = screens.length / 6912;
                for (let k = 1; k < count; ++k) {
                    await browser.press(Keys.pageDown);
                    const screen = await drawn(name, k);
                    check(samePixels(screen, screenClosedForm(screens.subarray(6912 * k))), `${folder}/${name}: screen ${k + 1} drawn exactly`);
                    await browser.click('#save');
                    const png = await downloaded(name.replace(/\.[^.]*$/, '') + `-${k + 1}.png`);
                    check(Buffer.compare(png, nativePng(file, 'plain', k)) === 0, `${folder}/${name}: screen ${k + 1}'s PNG`);
                }
                if (count > 1) {
                    await browser.press(Keys.pageUp);
                    await drawn(name, count - 2);
                    await browser.press(Keys.pageDown);
                    await drawn(name, count - 1);
                    check((await state()).selected === i, `${folder}/${name}: Page Down stays on the file`);
                    lastScreen = count - 1;
                }
            }
        }
        // Back to the last file's first screen.
        for (let k = lastScreen; k > 0; --k)
            await browser.press(Keys.pageUp);
        await setChecked('spectrum', true);
        for (let i = seen.list.length - 1; i >= 0; --i) {
            const name = seen.list[i];
            if (i < seen.list.length - 1)
                await browser.press(Keys.up);
            const shown = await drawn(name);
            const expected = readPng(fs.readFileSync(path.join(samples, folder, name) + '.spectrum.png'));
            check(samePixels(shown, expected), `${folder}/${name}: canvas equals ${name}.spectrum.png`);
            // FLASH flashes: the other phase differs from the first.
            if (!flashed && folder === 'screen') {
                const other = await waitFor(async () => { const p = await pixels(); return p.file === name && p.phase === '1' && p; },
                                            'a FLASH phase', 1000).catch(() => null);
                if (other && !samePixels(other, shown))
                    flashed = true;
            }
        }
        await setChecked('spectrum', false);
    }
    check(flashed, 'a screen with FLASH cells flashes');
    check(pngsCompared >= 40, `${pngsCompared} saved PNGs compared`);

    // Whole-number zoom in device pixels, and stretched.
    const size = zoom => browser.run(`const z = document.getElementById('zoom'); z.value = '${zoom}';
        z.dispatchEvent(new Event('change'));
        const c = document.getElementById('picture'), r = c.getBoundingClientRect(), v = document.getElementById('view');
        return [c.width, r.width * devicePixelRatio, r.height * devicePixelRatio, v.clientWidth, v.clientHeight];`);
    const [w1, cssWidth1] = await size('1');
    check(w1 > 0 && Math.abs(cssWidth1 - w1) < 0.01, `1x: ${cssWidth1} device pixels for ${w1}`);
    const [w3, cssWidth3] = await size('3');
    check(Math.abs(cssWidth3 - 3 * w3) < 0.01, `3x: ${cssWidth3} device pixels for ${w3}`);
    const [, sw, sh, vw, vh] = await size('stretch');
    check(Math.abs(sw - vw) < 1 || Math.abs(sh - vh) < 1, `stretched: ${sw} x ${sh} in ${vw} x ${vh}`);
    await size('1');

    // A folder, as the window lists it, with the path below it.
    await browser.chooseFiles('#folder', [path.join(samples, 'tap')]);
    seen = await waitFor(async () => { const s = await state(); return s.list.length && s.list[0].startsWith('tap/') && s; }, 'the folder');
    const listed = fs.readdirSync(path.join(samples, 'tap')).filter(f => /\.(tap|scr)$/.test(f)).map(f => 'tap/' + f);
    check([...seen.list].sort().join() === listed.sort().join(), 'folder listed: ' + seen.list.join(' '));

    // Save all as PNG: one zip of every screen under the converter's names.
    const game = path.join(samples, 'tzx', 'standard.tzx');
    await browser.chooseFiles('#files', [game, screenSample, path.join(names, 'broken.tzx')]);
    await waitFor(async () => (await state()).list.length === 3, 'three files');
    await browser.click('#save-all');
    const zip = path.join(work, 'all.zip');
    fs.writeFileSync(zip, await downloaded('screens-png.zip'));
    const unpacked = path.join(work, 'all');
    // Python's zipfile reads it, checking each CRC.
    execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; z.extractall(sys.argv[2])', zip, unpacked]);
    const inZip = fs.readdirSync(unpacked).sort();
    check(inZip.join() === ['screen.png', 'standard-1.png', 'standard-2.png', 'standard-3.png'].join(), 'zip holds ' + inZip.join(' '));
    for (let k = 0; k < 3; ++k)
        check(Buffer.compare(fs.readFileSync(path.join(unpacked, `standard-${k + 1}.png`)), nativePng(game, 'plain', k)) === 0,
              `zip's standard-${k + 1}.png`);
    check(Buffer.compare(fs.readFileSync(path.join(unpacked, 'screen.png')), nativePng(screenSample, 'plain', 0)) === 0, "zip's screen.png");
    if (converter) {
        const out = path.join(work, 'converted-all');
        fs.mkdirSync(out);
        execFileSync(converter, ['--formats', 'all', '--screens', 'all', '-o', out + '/', game, screenSample]);
        for (const name of inZip)
            check(Buffer.compare(fs.readFileSync(path.join(unpacked, name)), fs.readFileSync(path.join(out, name))) === 0,
                  `zip's ${name} equals orvane-convert --screens all's`);
    }
    check((await state()).status.includes('broken.tzx: ' + message), 'Save all names the file it could not save');
}

main().catch(error => {
    console.log('FAILED: ' + (error.stack || error));
    process.exit(1);
});
