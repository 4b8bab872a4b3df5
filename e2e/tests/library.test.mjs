import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { withApp } from '../wd.mjs';

const design = (key, name, description = '') => ({
  name, description, key, width: 60, height: 40, shape_type: 'rectangle', margin: 2,
  content: JSON.stringify({ attrs: {}, children: [] }), thumbnail: 'data:image/png;base64,iVBORw0KGgo=',
});

test('the label library from the page: save, list, search, page, read, update, delete', async () => {
  await withApp('library', async (s, { home }) => {
    const ok = async (cmd, args) => {
      const r = await s.invoke(cmd, args);
      assert.equal(r.ok, true, `${cmd}: ${r.error}`);
      return r.value;
    };
    assert.deepEqual(await ok('list_labels', { args: { keyword: null, offset: 0, limit: 16 } }), [[], 0]);

    const ids = [];
    for (let i = 0; i < 18; i++) {
      const name = i === 5 ? 'Shipping Box' : `Label ${i}`;
      ids.push(await ok('save_label', { args: design(`KEY${String(i).padStart(7, '0')}`, name, i === 5 ? 'fragile parcel' : '') }));
    }
    assert.deepEqual(ids, Array.from({ length: 18 }, (_, i) => i + 1));

    const first = await ok('list_labels', { args: { keyword: '', offset: 0, limit: 16 } });
    assert.equal(first[1], 18);
    assert.equal(first[0].length, 16);
    assert.equal(first[0][0][0], 18, 'newest first');
    const [id, name, description, key, width, height, thumbnail, created] = first[0][0];
    assert.deepEqual([id, name, description, key, width, height, thumbnail], [18, 'Label 17', '', 'KEY0000017', 60, 40, design('').thumbnail]);
    assert.match(created, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00$/);

    const second = await ok('list_labels', { args: { offset: 16, limit: 16 } });
    assert.deepEqual(second[0].map((r) => r[0]), [2, 1]);
    assert.equal(second[1], 18);

    const found = await ok('list_labels', { args: { keyword: '  FRAGILE ', offset: 0, limit: 16 } });
    assert.deepEqual([found[0].map((r) => r[1]), found[1]], [['Shipping Box'], 1]);
    assert.deepEqual(await ok('list_labels', { args: [ 'nothing like it', 0, 16 ] }), [[], 0]);

    assert.deepEqual(await ok('get_label', { id: 6 }), ['Shipping Box', 'fragile parcel', 'KEY0000005', 60, 40, design('').content]);
    const stored = await ok('get_label_by_key', { key: 'KEY0000005' });
    // The native answer writes these members in this order; WebKit's reply conversion keeps the members but
    // not their order, so the page sees the same set.
    assert.deepEqual(Object.keys(stored).sort(), ['id', 'name', 'description', 'key', 'width', 'height', 'shape_type', 'margin', 'content', 'thumbnail', 'created_at', 'updated_at'].sort());
    assert.equal(stored.margin, 2);

    assert.equal(await ok('update_label', { args: { ...design('IGNORED', 'Crate', 'heavy'), id: 6, width: 50.5 } }), null);
    const updated = await ok('get_label_by_key', { key: 'KEY0000005' });
    assert.deepEqual([updated.name, updated.width, updated.key, updated.created_at], ['Crate', 50.5, 'KEY0000005', stored.created_at]);

    assert.deepEqual(await s.invoke('update_label', { args: { ...design('', 'Ghost'), id: 999 } }),
      { ok: false, error: 'DB update error: Label not found' });
    assert.deepEqual(await s.invoke('save_label', { args: design('SHORT', 'x') }),
      { ok: false, error: 'Invalid key: must be 10 ASCII characters' });
    assert.equal((await s.invoke('save_label', { args: design('KEY0000005', 'again') })).error.startsWith('DB insert error: '), true);
    assert.equal(await ok('delete_label', { id: 6 }), null);
    assert.deepEqual(await s.invoke('get_label_by_key', { key: 'KEY0000005' }), { ok: false, error: 'Label not found' });
    assert.deepEqual(await s.invoke('delete_label', {}), {
      ok: false, error: 'invalid args `id` for command `delete_label`: command delete_label missing required key id' });

    const schema = execFileSync('sqlite3', [join(home.env.XDG_DATA_HOME, 'quorix', 'data.db'), '.schema'], { encoding: 'utf8' });
    assert.match(schema, /CREATE TABLE db_version \(\s*id INTEGER PRIMARY KEY CHECK \(id = 1\),\s*version INTEGER NOT NULL,\s*updated_at TEXT NOT NULL\s*\);/);
    assert.match(schema, /CREATE TABLE labels \(\s*id INTEGER PRIMARY KEY AUTOINCREMENT,\s*name TEXT NOT NULL,\s*description TEXT,\s*key TEXT NOT NULL UNIQUE,\s*width REAL NOT NULL,\s*height REAL NOT NULL,\s*shape_type TEXT NOT NULL DEFAULT 'rectangle',\s*margin REAL NOT NULL DEFAULT 0,\s*content TEXT NOT NULL,\s*thumbnail TEXT NOT NULL,\s*created_at TEXT NOT NULL,\s*updated_at TEXT NOT NULL\s*\);/);
    assert.match(schema, /CREATE INDEX idx_labels_key ON labels\(key\);/);
  });
});
