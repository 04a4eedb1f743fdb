// The same measurement with the official JS SDK (npm firebase, in Node): write in app A,
// time until app B's onSnapshot shows the value. Usage: node bench_cloud.mjs HOST:PORT [ROUNDS]
import { initializeApp } from 'firebase/app';
import { getFirestore, connectFirestoreEmulator, doc, setDoc, onSnapshot } from 'firebase/firestore';

const [host, port] = process.argv[2].split(':');
const rounds = Number(process.argv[3] ?? 200);
const warmup = 20;
const open = (name) => {
  const app = initializeApp({ projectId: 'demo-zuvek-bench', apiKey: 'bench' }, name);
  const db = getFirestore(app);
  connectFirestoreEmulator(db, host, Number(port));
  return db;
};
const a = open('a');
const b = open('b');
const ref = (db) => doc(db, 'bench', 'js-' + Math.random().toString(36).slice(2));
const id = ref(a).id;
await setDoc(doc(a, 'bench', id), { n: 0 });

let resolveSeen = null;
let awaited = 0;
let seen = -1;
// Rounds start once B's listener has its first snapshot (the initial value).
const first = new Promise((r) => { resolveSeen = r; });
onSnapshot(doc(b, 'bench', id), (s) => {
  seen = s.get('n');
  if (resolveSeen && seen === awaited) resolveSeen();
});
await first;
const ms = [];
for (let i = 1; i <= warmup + rounds; i++) {
  const t0 = performance.now();
  awaited = i;
  const seenNow = new Promise((r) => { resolveSeen = r; });
  const write = setDoc(doc(a, 'bench', id), { n: i });
  if (seen !== i) await seenNow;
  const elapsed = performance.now() - t0;
  resolveSeen = null;
  await write;
  if (i > warmup) ms.push(elapsed);
}
ms.sort((x, y) => x - y);
const mean = ms.reduce((s, v) => s + v, 0) / ms.length;
console.log(`JS SDK (firebase 12.19.0): rounds ${rounds}  p50 ${ms[Math.floor(ms.length / 2)].toFixed(2)} ms  p90 ${ms[Math.floor(ms.length * 9 / 10)].toFixed(2)} ms  mean ${mean.toFixed(2)} ms`);
process.exit(0);
