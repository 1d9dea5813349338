// The pipeline compiled to WebAssembly (page_api.cpp), with JavaScript
// values in and out: names are strings, a file's first bytes a Uint8Array,
// choices { colours, formats, border } named as the saved choices name them.
// A call that fails gives { error }, the converter's message for the file.
import createOrvane from './orvane.js';

export async function loadPipeline() {
    return new Pipeline(await createOrvane());
}

class Pipeline {
    constructor(module) {
        this.module = module;
    }

    readSize(name) {
        return this.call(m => m._orvane_read_size(this.string(name)));
    }

    isListed(name, formats) {
        return this.call(m => m._orvane_is_listed(this.string(name), this.string(formats))) === 1;
    }

    screenCount(name, bytes, formats) {
        return this.call(m => {
            if (!m._orvane_screen_count(this.string(name), this.bytes(bytes), bytes.length, this.string(formats)))
                return { error: m.UTF8ToString(m._orvane_message()) };
            return { count: m._orvane_count() };
        });
    }

    // RGBA pixels at the natural size, for a canvas.
    picture(name, bytes, choices, index, flashPhase) {
        return this.call(m => {
            if (!m._orvane_picture(this.string(name), this.bytes(bytes), bytes.length, this.string(choices.colours),
                                   this.string(choices.formats), choices.border ? 1 : 0, index, flashPhase ? 1 : 0))
                return { error: m.UTF8ToString(m._orvane_message()) };
            return {
                width: m._orvane_width(),
                height: m._orvane_height(),
                flashes: m._orvane_flashes() === 1,
                rgba: new Uint8ClampedArray(this.answerBytes()),
            };
        });
    }

    // The converter's PNG, as a Uint8Array.
    png(name, bytes, choices, index) {
        return this.call(m => {
            if (!m._orvane_png(this.string(name), this.bytes(bytes), bytes.length, this.string(choices.colours),
                               this.string(choices.formats), choices.border ? 1 : 0, index))
                return { error: m.UTF8ToString(m._orvane_message()) };
            return { png: this.answerBytes() };
        });
    }

    // The converter's name for the PNG; `number` (from 1) numbers a game
    // file's screens as --screens all does.
    pngName(name, formats, number) {
        return this.call(m => m.UTF8ToString(m._orvane_png_name(this.string(name), this.string(formats), number)));
    }

    answerBytes() {
        const m = this.module;
        const start = m._orvane_bytes();
        return m.HEAPU8.slice(start, start + m._orvane_bytes_size());
    }

    // Runs `work` with the module; what string() and bytes() put in its
    // memory for the call is freed after it.
    call(work) {
        this.allocated = [];
        try {
            return work(this.module);
        } finally {
            for (const pointer of this.allocated)
                this.module._free(pointer);
        }
    }

    string(text) {
        const m = this.module;
        const size = m.lengthBytesUTF8(text) + 1;
        const pointer = m._malloc(size);
        this.allocated.push(pointer);
        m.stringToUTF8(text, pointer, size);
        return pointer;
    }

    bytes(array) {
        const pointer = this.module._malloc(Math.max(array.length, 1));
        this.allocated.push(pointer);
        this.module.HEAPU8.set(array, pointer);
        return pointer;
    }
}
