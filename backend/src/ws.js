// The GraphQL websocket (graphql-transport-ws protocol) for subscriptions.
import { WebSocketServer } from 'ws';
import { useServer } from 'graphql-ws/use/ws';
import { bearerToken } from './auth/tokens.js';

function frame(data) {
  try {
    return JSON.parse(String(data));
  } catch {
    return String(data);
  }
}

export function attachWebSocket(app, httpServer, schema) {
  const wss = new WebSocketServer({ server: httpServer });
  let connections = 0;

  // Registered before the protocol server so that every frame is journaled in order.
  wss.on('connection', (socket, request) => {
    const connection = ++connections;
    app.journal.add({ kind: 'ws', endpoint: 'ws', connection, event: 'open', path: request.url, headers: request.headers });
    socket.on('message', (data) => app.journal.add({ kind: 'ws', endpoint: 'ws', connection, direction: 'in', message: frame(data) }));
    const send = socket.send.bind(socket);
    socket.send = (data, ...rest) => {
      app.journal.add({ kind: 'ws', endpoint: 'ws', connection, direction: 'out', message: frame(data) });
      return send(data, ...rest);
    };
    socket.on('close', (code, reason) => app.journal.add({ kind: 'ws', endpoint: 'ws', connection, event: 'close', code, reason: String(reason) }));
  });

  useServer(
    {
      schema,
      // connection_init must carry { "Authorization": "Bearer <access token>" }.
      onConnect(ctx) {
        const params = ctx.connectionParams ?? {};
        const token = bearerToken(params.Authorization ?? params.authorization);
        const { payload } = app.tokens.verify(token);
        if (!payload || payload.scope !== 'session') return false; // closes with 4403 Forbidden
        ctx.extra.token = token;
        return true;
      },
      context: (ctx) => ({ app, endpoint: 'ws', token: ctx.extra.token, meta: {} }),
    },
    wss,
  );
  return wss;
}
