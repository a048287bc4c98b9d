import { startStandIn } from '../src/app.js';

export const OWNER = { email: 'owner@velto.test', password: 'Velto@123' };
export const CLIENT_HEADERS = { 'content-type': 'application/json', 'client-type': 'native', 'apollo-require-preflight': 'true' };

export const LOGIN = `mutation Login($input: LoginInput!) { login(input: $input) { ...AuthPayloadData } }
fragment AuthPayloadData on AuthPayload { accessToken refreshToken userId }`;
export const GET_ME = `query GetMe { me { ...UserData } }
fragment UserData on User { id firstName lastName email phoneNumber imageUrl }`;
export const REFRESH = `mutation RefreshAccessToken($input: RefreshAccessTokenInput) { refreshAccessToken(input: $input) { accessToken refreshToken } }`;

// Starts a fresh stand-in with the demo seed on free ports.
export async function startServer(t, extra = {}) {
  const app = await startStandIn({ seed: 'demo', testMode: true, log: () => {}, ...extra });
  t.after(() => app.close());
  const base = (name) => `http://127.0.0.1:${app.ports[name]}`;

  async function post(url, body, headers) {
    const res = await fetch(url, { method: 'POST', headers, body: typeof body === 'string' ? body : JSON.stringify(body) });
    const text = await res.text();
    let json = null;
    try {
      json = JSON.parse(text);
    } catch {
      /* keep text */
    }
    return { status: res.status, json, text, headers: res.headers };
  }

  const api = {
    app,
    base,
    // A GraphQL request as the client sends it.
    gql(query, variables = {}, { token, endpoint = 'main', headers = CLIENT_HEADERS, path } = {}) {
      const h = { ...headers };
      if (token) h.authorization = `Bearer ${token}`;
      const p = path ?? (endpoint === 'billing' ? '/query' : '/');
      return post(`${base(endpoint)}${p}`, { query, variables }, h);
    },
    async control(method, path, body) {
      const res = await fetch(`${base('control')}${path}`, {
        method,
        headers: { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return { status: res.status, json: await res.json() };
    },
    async login(email = OWNER.email, password = OWNER.password) {
      const r = await api.gql(LOGIN, { input: { email, password } });
      if (!r.json?.data?.login) throw new Error(`login failed: ${r.text}`);
      return r.json.data.login;
    },
  };
  return api;
}
