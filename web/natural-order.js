// The window's and the converter's natural order of names (files/
// screen_file_search.cpp, which needs Qt for the upper case of names that
// are not ASCII, as JavaScript's toUpperCase gives it): numbers by value
// ("a2" before "a10"), then letters without regard to case, then the names'
// own bytes, so that the order is total.

const encoder = new TextEncoder();

function isDigit(byte) {
    return byte >= 0x30 && byte <= 0x39;
}

// The name in upper case as UTF-8, each run of digits written as '0', its
// length without leading zeros, and those digits; keys compare byte by byte.
export function collationKey(name) {
    // eslint-disable-next-line no-control-regex
    const upper = /^[\x00-\x7f]*$/.test(name) ? name.replace(/[a-z]+/g, s => s.toUpperCase()) : name.toUpperCase();
    const text = encoder.encode(upper);
    const key = [];
    for (let i = 0; i < text.length;) {
        if (!isDigit(text[i])) {
            key.push(text[i++]);
            continue;
        }
        let end = i;
        while (end < text.length && isDigit(text[end]))
            ++end;
        while (i < end && text[i] === 0x30)
            ++i;
        key.push(0x30, Math.min(end - i, 255));
        for (; i < end; ++i)
            key.push(text[i]);
    }
    return Uint8Array.from(key);
}

function compareBytes(a, b) {
    const shared = Math.min(a.length, b.length);
    for (let i = 0; i < shared; ++i)
        if (a[i] !== b[i])
            return a[i] - b[i];
    return a.length - b.length;
}

export function compareNames(a, b) {
    return compareBytes(collationKey(a), collationKey(b)) || compareBytes(encoder.encode(a), encoder.encode(b));
}

// `items` sorted by the names `nameOf` gives, each key made once.
export function naturallySorted(items, nameOf) {
    const keyed = items.map(item => ({ item, key: collationKey(nameOf(item)), bytes: encoder.encode(nameOf(item)) }));
    keyed.sort((a, b) => compareBytes(a.key, b.key) || compareBytes(a.bytes, b.bytes));
    return keyed.map(entry => entry.item);
}
