// A zip of files made in the page, stored without compression (PNGs are
// deflated already): one download for "Save all as PNG", with each PNG's
// name and folder as the converter would write it.

const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

export function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes)
        crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

// MS-DOS time and date, as zips keep them.
function dosDateTime(date) {
    const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
    const day = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
    return { time, day };
}

// `files`: [{ name (with "/" between folders), bytes (Uint8Array) }].
export function makeZip(files, date = new Date()) {
    const encoder = new TextEncoder();
    const { time, day } = dosDateTime(date);
    const parts = [];
    const central = [];
    let offset = 0;
    for (const file of files) {
        const name = encoder.encode(file.name);
        const crc = crc32(file.bytes);
        // Version 2.0, UTF-8 names (bit 11), stored.
        const fields = (header, extra) => {
            const view = new DataView(header.buffer);
            view.setUint16(extra, 0x0800, true);
            view.setUint16(extra + 2, 0, true);
            view.setUint16(extra + 4, time, true);
            view.setUint16(extra + 6, day, true);
            view.setUint32(extra + 8, crc, true);
            view.setUint32(extra + 12, file.bytes.length, true);
            view.setUint32(extra + 16, file.bytes.length, true);
            view.setUint16(extra + 20, name.length, true);
            return view;
        };
        const local = new Uint8Array(30);
        const localView = fields(local, 6);
        localView.setUint32(0, 0x04034b50, true);
        localView.setUint16(4, 20, true);
        const entry = new Uint8Array(46);
        const entryView = fields(entry, 8);
        entryView.setUint32(0, 0x02014b50, true);
        entryView.setUint16(4, 20, true);
        entryView.setUint16(6, 20, true);
        entryView.setUint32(42, offset, true);
        parts.push(local, name, file.bytes);
        central.push(entry, name);
        offset += local.length + name.length + file.bytes.length;
    }
    const centralSize = central.reduce((sum, part) => sum + part.length, 0);
    const end = new Uint8Array(22);
    const endView = new DataView(end.buffer);
    endView.setUint32(0, 0x06054b50, true);
    endView.setUint16(8, files.length, true);
    endView.setUint16(10, files.length, true);
    endView.setUint32(12, centralSize, true);
    endView.setUint32(16, offset, true);
    return new Blob([...parts, ...central, end], { type: 'application/zip' });
}
