// The page: files opened or dropped, listed in natural order; the selected
// one's picture drawn into a canvas whose pixels are the picture's own;
// the choices kept in the browser's local storage under the window's names.
import { loadPipeline } from './pipeline.js';
import { naturallySorted } from './natural-order.js';
import { makeZip } from './zip.js';

const kFlashMilliseconds = 320;  // screen::kFlashMilliseconds: 16 frames at 50 Hz
// The window's saved choices' keys and values (choices/SavedChoices.cpp).
const kColoursKey = 'picture/colours';
const kFormatsKey = 'picture/formats';
const kBorderKey = 'picture/border';
const kZoomKey = 'view/zoom';

const $ = id => document.getElementById(id);
const list = $('list');
const view = $('view');
const canvas = $('picture');
const status = $('status');
const screenLabel = $('screen');

let pipeline;
let entries = [];  // { path (shown, with folders), file, head, count, error }
let selected = -1;
let screenIndex = 0;
let flashPhase = false;
let flashTimer = null;
let shown = 0;  // counts each show(), so that a slower earlier one gives way

function choices() {
    return {
        colours: $('spectrum').checked ? 'spectrum' : 'plain',
        formats: $('all-formats').checked ? 'all' : 'screen',
        border: $('border').checked,
    };
}

function restoreChoices() {
    $('spectrum').checked = localStorage.getItem(kColoursKey) === 'spectrum';
    $('all-formats').checked = localStorage.getItem(kFormatsKey) === 'all';
    $('border').checked = localStorage.getItem(kBorderKey) === 'on';
    const zoom = localStorage.getItem(kZoomKey);
    if ([...$('zoom').options].some(option => option.value === zoom))
        $('zoom').value = zoom;
}

function storeChoices() {
    const chosen = choices();
    localStorage.setItem(kColoursKey, chosen.colours);
    localStorage.setItem(kFormatsKey, chosen.formats);
    localStorage.setItem(kBorderKey, chosen.border ? 'on' : 'off');
    localStorage.setItem(kZoomKey, $('zoom').value);
}

// The file's first bytes, as every program reads them: no more than the
// longest file of its kind, plus one.
async function readHead(entry) {
    if (entry.head || entry.readError)
        return;
    try {
        const size = pipeline.readSize(entry.file.name);
        entry.head = new Uint8Array(await entry.file.slice(0, size).arrayBuffer());
    } catch (error) {
        entry.readError = 'cannot read: ' + (error.message || error.name);
    }
}

// How many screens the file holds under the formats chosen, or its error.
function count(entry) {
    entry.error = entry.readError;
    entry.count = 0;
    if (entry.error)
        return;
    const answer = pipeline.screenCount(entry.file.name, entry.head, choices().formats);
    entry.error = answer.error;
    entry.count = answer.count || 0;
}

// ---- the list

function open(files) {
    entries = naturallySorted(files.map(({ file, path }) => ({ file, path })), entry => entry.path);
    selected = -1;
    renderList();
    $('save-all').disabled = entries.length === 0;
    select(entries.length ? 0 : -1);
    list.focus();
}

function renderList() {
    list.replaceChildren(...entries.map((entry, index) => {
        const item = document.createElement('li');
        item.role = 'option';
        item.textContent = entry.path;
        item.addEventListener('click', () => select(index));
        return item;
    }));
    markList();
}

function markList() {
    [...list.children].forEach((item, index) => {
        item.setAttribute('aria-selected', index === selected ? 'true' : 'false');
        item.classList.toggle('failed', Boolean(entries[index].error));
        item.title = entries[index].error ? entries[index].path + ': ' + entries[index].error : entries[index].path;
    });
}

function select(index) {
    if (index < 0 || index >= entries.length) {
        selected = -1;
        show();
        return;
    }
    if (index !== selected)
        screenIndex = 0;
    selected = index;
    markList();
    list.children[index].scrollIntoView({ block: 'nearest' });
    show();
}

// ---- the picture

async function show() {
    const ticket = ++shown;
    stopFlashing();
    const entry = entries[selected];
    if (!entry) {
        canvas.hidden = true;
        $('save').disabled = true;
        status.textContent = screenLabel.textContent = '';
        return;
    }
    await readHead(entry);
    if (ticket !== shown)
        return;
    count(entry);
    screenIndex = Math.min(screenIndex, Math.max(entry.count - 1, 0));
    draw(entry);
    markList();
}

function draw(entry) {
    const picture = entry.error ? entry : pipeline.picture(entry.file.name, entry.head, choices(), screenIndex, flashPhase);
    if (picture.error) {
        // The converter's message for the file; the page goes on.
        entry.error = picture.error;
        canvas.hidden = true;
        $('save').disabled = true;
        status.textContent = entry.path + ': ' + picture.error;
        screenLabel.textContent = '';
        return;
    }
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.getContext('2d').putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);
    // What is drawn, for whoever reads the canvas back.
    canvas.dataset.file = entry.path;
    canvas.dataset.screen = String(screenIndex);
    canvas.dataset.colours = choices().colours;
    canvas.dataset.flashPhase = flashPhase ? '1' : '0';
    canvas.hidden = false;
    $('hint').hidden = true;
    $('save').disabled = false;
    fitCanvas();
    status.textContent = `${entry.path}: ${picture.width} × ${picture.height}`;
    screenLabel.textContent = entry.count > 1 ? `screen ${screenIndex + 1} of ${entry.count} (Page Up, Page Down)` : '';
    if (picture.flashes && !flashTimer)
        flashTimer = setInterval(() => {
            flashPhase = !flashPhase;
            draw(entry);
        }, kFlashMilliseconds);
}

function stopFlashing() {
    clearInterval(flashTimer);
    flashTimer = null;
    flashPhase = false;
}

// At a whole-number zoom each picture pixel is zoom x zoom device pixels;
// stretched, the picture fills the view, its shape kept.
function fitCanvas() {
    const zoom = $('zoom').value;
    const stretched = zoom === 'stretch';
    view.classList.toggle('stretched', stretched);
    let scale;
    if (stretched)
        scale = Math.min(view.clientWidth / canvas.width, view.clientHeight / canvas.height);
    else
        scale = Number(zoom) / (window.devicePixelRatio || 1);
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
}

// ---- saving

function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function folderOf(path) {
    const slash = path.lastIndexOf('/');
    return slash < 0 ? '' : path.slice(0, slash + 1);
}

function savePng() {
    const entry = entries[selected];
    if (!entry || entry.error)
        return;
    const chosen = choices();
    const answer = pipeline.png(entry.file.name, entry.head, chosen, screenIndex);
    if (answer.error) {
        status.textContent = entry.path + ': ' + answer.error;
        return;
    }
    download(new Blob([answer.png], { type: 'image/png' }),
             pipeline.pngName(entry.file.name, chosen.formats, screenIndex + 1));
}

// Every file's PNGs, every screen of a game file, named as the converter
// names them with --screens all, in one zip: a page that starts many
// downloads at once is stopped by browsers, and a zip keeps the folders.
async function saveAll() {
    const chosen = choices();
    const written = new Map();
    const pngs = [];
    const failures = [];
    for (const entry of entries) {
        await readHead(entry);
        count(entry);
        if (entry.error) {
            failures.push(entry.path + ': ' + entry.error);
            continue;
        }
        for (let index = 0; index < entry.count; ++index) {
            const name = folderOf(entry.path) + pipeline.pngName(entry.file.name, chosen.formats, index + 1);
            const answer = pipeline.png(entry.file.name, entry.head, chosen, index);
            if (answer.error)
                failures.push(entry.path + ': ' + answer.error);
            else if (written.has(name))
                failures.push(entry.path + ': writes the same PNG as another input: ' + name);
            else {
                written.set(name, true);
                pngs.push({ name, bytes: answer.png });
            }
        }
    }
    markList();
    if (pngs.length)
        download(makeZip(pngs), 'screens-png.zip');
    status.textContent = `${pngs.length} PNG${pngs.length === 1 ? '' : 's'} saved` +
                         (failures.length ? `; not saved: ${failures.join('; ')}` : '');
}

// ---- opening

function listedOfFolder(files) {
    return files.filter(({ file }) => pipeline.isListed(file.name, choices().formats));
}

// A dropped folder's files, and its folders' below it.
async function filesOfEntry(entry, folder) {
    if (entry.isFile)
        return [{ file: await new Promise((resolve, reject) => entry.file(resolve, reject)), path: folder + entry.name }];
    const reader = entry.createReader();
    const found = [];
    for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0)
            break;
        for (const child of batch)
            found.push(...await filesOfEntry(child, folder + entry.name + '/'));
    }
    return found;
}

async function dropped(transfer) {
    const items = [...transfer.items].filter(item => item.kind === 'file');
    const handles = items.map(item => item.webkitGetAsEntry && item.webkitGetAsEntry());
    if (handles.every(Boolean)) {
        const files = [];
        for (const handle of handles) {
            if (handle.isDirectory)
                files.push(...listedOfFolder(await filesOfEntry(handle, '')));
            else
                files.push(...await filesOfEntry(handle, ''));
        }
        open(files);
        return;
    }
    open([...transfer.files].map(file => ({ file, path: file.name })));
}

function onKey(event) {
    if (event.target.closest('input, select') || event.altKey || event.ctrlKey || event.metaKey || !entries.length)
        return;
    const entry = entries[selected];
    const page = Math.max(1, Math.floor(list.clientHeight / (list.firstElementChild?.offsetHeight || 20)) - 1);
    const steps = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page, Home: -Infinity, End: Infinity };
    if (!(event.key in steps))
        return;
    event.preventDefault();
    const step = steps[event.key];
    // Page Up and Page Down go through a file's screens when it has more than one.
    if ((event.key === 'PageDown' || event.key === 'PageUp') && entry && entry.count > 1) {
        const next = Math.min(Math.max(screenIndex + Math.sign(step), 0), entry.count - 1);
        if (next !== screenIndex) {
            screenIndex = next;
            show();
        }
        return;
    }
    select(Math.min(Math.max(selected + step, 0), entries.length - 1));
}

async function start() {
    restoreChoices();
    try {
        pipeline = await loadPipeline();
    } catch (error) {
        status.textContent = 'This browser cannot run the page: ' + error;
        return;
    }
    $('files').addEventListener('change', event => {
        open([...event.target.files].map(file => ({ file, path: file.name })));
        event.target.value = '';
    });
    $('folder').addEventListener('change', event => {
        open(listedOfFolder([...event.target.files].map(file => ({ file, path: file.webkitRelativePath || file.name }))));
        event.target.value = '';
    });
    for (const id of ['spectrum', 'all-formats', 'border'])
        $(id).addEventListener('change', () => {
            storeChoices();
            show();
        });
    $('zoom').addEventListener('change', () => {
        storeChoices();
        fitCanvas();
    });
    window.addEventListener('resize', () => canvas.hidden || fitCanvas());
    $('save').addEventListener('click', savePng);
    $('save-all').addEventListener('click', saveAll);
    document.addEventListener('keydown', onKey);
    view.addEventListener('dragover', event => {
        event.preventDefault();
        view.classList.add('dropping');
    });
    view.addEventListener('dragleave', () => view.classList.remove('dropping'));
    view.addEventListener('drop', event => {
        event.preventDefault();
        view.classList.remove('dropping');
        dropped(event.dataTransfer);
    });
    document.body.dataset.ready = 'true';
}

start();
