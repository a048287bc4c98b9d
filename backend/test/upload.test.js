import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, GET_ME } from './helpers.js';

// A GraphQL multipart request laid out as the desktop client sends it.
function multipart(document, variables, filePath, bytes, fileName) {
  const form = new FormData();
  form.append('operations', JSON.stringify({ query: document, variables }));
  form.append('map', JSON.stringify({ 0: [filePath] }));
  form.append('0', new Blob([bytes], { type: 'application/octet-stream' }), fileName);
  return form;
}

test('upload round trip on both service paths, and the file is served back', async (t) => {
  const s = await startServer(t);
  const { accessToken } = await s.login();
  const bytes = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 4, 0, 255, 0xff, 0xd9]);
  const headers = { authorization: `Bearer ${accessToken}`, 'client-type': 'native', 'apollo-require-preflight': 'true' };

  for (const path of ['/user-service/', '/product-service/']) {
    const body = multipart('mutation UploadFile($file: Upload!) { uploadFile(file: $file) { url } }', { file: null }, 'variables.file', bytes, 'upload-1700000000000.jpeg');
    const res = await fetch(`${s.base('main')}${path}`, { method: 'POST', headers, body });
    const json = await res.json();
    assert.equal(res.status, 200, JSON.stringify(json));
    const { url } = json.data.uploadFile;
    assert.match(url, new RegExp(`^http://127\\.0\\.0\\.1:${s.app.ports.main}/files/.+\\.jpeg$`));
    const back = await fetch(url);
    assert.equal(back.headers.get('content-type'), 'image/jpeg');
    assert.deepEqual(Buffer.from(await back.arrayBuffer()), bytes);
  }

  // The profile picture, with the file nested in the input object.
  const body = multipart('mutation InsertUserImage($input: UserImageInput!) { insertUserImage(input: $input) { id message } }', { input: { file: null } }, 'variables.input.file', bytes, 'upload-1.jpeg');
  const res = await fetch(`${s.base('main')}/user-service/`, { method: 'POST', headers, body });
  assert.equal((await res.json()).data.insertUserImage.message, 'Profile image updated successfully');
  const me = (await s.gql(GET_ME, {}, { token: accessToken })).json.data.me;
  assert.deepEqual(Buffer.from(await (await fetch(me.imageUrl)).arrayBuffer()), bytes);

  // Uploads need the same headers and a session.
  const noPreflight = await fetch(`${s.base('main')}/user-service/`, {
    method: 'POST',
    headers: { authorization: headers.authorization, 'client-type': 'native' },
    body: multipart('mutation UploadFile($file: Upload!) { uploadFile(file: $file) { url } }', { file: null }, 'variables.file', bytes, 'a.jpeg'),
  });
  assert.equal(noPreflight.status, 400);
  const anonymous = await fetch(`${s.base('main')}/user-service/`, {
    method: 'POST',
    headers: { 'client-type': 'native', 'apollo-require-preflight': 'true' },
    body: multipart('mutation UploadFile($file: Upload!) { uploadFile(file: $file) { url } }', { file: null }, 'variables.file', bytes, 'a.jpeg'),
  });
  assert.equal((await anonymous.json()).errors[0].extensions.code, 'UNAUTHENTICATED');
  assert.equal((await fetch(`${s.base('main')}/files/..%2Fstate.json`)).status, 404);
});
