// A PNG's pixels as RGBA, read here without the pipeline's code, so that
// the page's pictures and its saved PNGs are checked independently of the
// encoder that wrote them: non-interlaced PNGs of every colour type and bit
// depth up to 8, as Qt and the converter write them.
import { inflateSync } from 'node:zlib';

function chunksOf(bytes) {
    const signature = [137, 80, 78, 71, 13, 10, 26, 10];
    if (!signature.every((byte, i) => bytes[i] === byte))
        throw new Error('not a PNG');
    const chunks = [];
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (let at = 8; at < bytes.length;) {
        const length = view.getUint32(at);
        const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
        chunks.push({ type, data: bytes.subarray(at + 8, at + 8 + length) });
        at += 12 + length;
    }
    return chunks;
}

function paeth(a, b, c) {
    const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, colourType, bitDepth, paletteSize, rgba }
export function readPng(bytes) {
    const chunks = chunksOf(bytes);
    const header = new DataView(chunks[0].data.buffer, chunks[0].data.byteOffset);
    const width = header.getUint32(0), height = header.getUint32(4);
    const bitDepth = chunks[0].data[8], colourType = chunks[0].data[9], interlace = chunks[0].data[12];
    if (interlace !== 0 || bitDepth > 8)
        throw new Error('interlaced or 16-bit PNGs are not read here');
    const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colourType];
    const palette = chunks.find(chunk => chunk.type === 'PLTE')?.data;
    const data = inflateSync(Buffer.concat(chunks.filter(chunk => chunk.type === 'IDAT').map(chunk => chunk.data)));
    const stride = Math.ceil((width * channels * bitDepth) / 8);
    const step = Math.max(1, (channels * bitDepth) / 8);
    const rows = new Uint8Array(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = data[y * (stride + 1)];
        const line = data.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const left = x >= step ? rows[y * stride + x - step] : 0;
            const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
            const upLeft = y > 0 && x >= step ? rows[(y - 1) * stride + x - step] : 0;
            const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
            rows[y * stride + x] = (line[x] + predicted) & 0xff;
        }
    }
    const rgba = new Uint8Array(width * height * 4);
    const sample = (y, index) => {
        const bit = index * bitDepth;
        return (rows[y * stride + (bit >> 3)] >> (8 - bitDepth - (bit & 7))) & ((1 << bitDepth) - 1);
    };
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
            const out = (y * width + x) * 4;
            let rgb;
            if (colourType === 3) {
                const index = sample(y, x);
                rgb = [palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]];
            } else if (colourType === 0 || colourType === 4) {
                const grey = Math.round((sample(y, x * channels) * 255) / ((1 << bitDepth) - 1));
                rgb = [grey, grey, grey];
            } else {
                rgb = [0, 1, 2].map(c => rows[y * stride + x * channels + c]);
            }
            rgba.set([...rgb, 255], out);
        }
    return { width, height, colourType, bitDepth, paletteSize: palette ? palette.length / 3 : 0, rgba };
}
