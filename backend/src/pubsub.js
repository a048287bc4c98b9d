// Topic-based publish/subscribe feeding GraphQL subscriptions.
export class PubSub {
  constructor() {
    this.subscribers = new Map(); // topic → Set<{ filter, push }>
  }

  // Returns an async iterator of the events of a topic that pass the filter.
  subscribe(topic, filter = () => true) {
    const queue = [];
    const waiting = [];
    let done = false;
    const entry = {
      filter,
      push(event) {
        if (done) return;
        const next = waiting.shift();
        if (next) next({ value: event, done: false });
        else queue.push(event);
      },
    };
    if (!this.subscribers.has(topic)) this.subscribers.set(topic, new Set());
    this.subscribers.get(topic).add(entry);
    const finish = () => {
      done = true;
      this.subscribers.get(topic)?.delete(entry);
      while (waiting.length) waiting.shift()({ value: undefined, done: true });
      return Promise.resolve({ value: undefined, done: true });
    };
    entry.finish = finish;
    return {
      next() {
        if (queue.length) return Promise.resolve({ value: queue.shift(), done: false });
        if (done) return Promise.resolve({ value: undefined, done: true });
        return new Promise((resolve) => waiting.push(resolve));
      },
      return: finish,
      throw(err) {
        finish();
        return Promise.reject(err);
      },
      [Symbol.asyncIterator]() {
        return this;
      },
    };
  }

  // Delivers an event; answers how many subscribers took it.
  publish(topic, event) {
    let delivered = 0;
    for (const entry of this.subscribers.get(topic) ?? []) {
      if (entry.filter(event)) {
        entry.push(event);
        delivered += 1;
      }
    }
    return delivered;
  }

  // Ends every stream of a topic, as a server ends them when it goes down: the subscribers are told
  // the stream is complete. Answers how many ended.
  end(topic) {
    const entries = [...(this.subscribers.get(topic) ?? [])];
    for (const entry of entries) entry.finish();
    return entries.length;
  }

  count(topic) {
    return this.subscribers.get(topic)?.size ?? 0;
  }
}
