// The bell: a short 800 Hz square tone, once the page may make a sound
// (after the learner's first key or touch).
let audio = null;

export function unlockAudio() {
  try {
    if (!audio) audio = new AudioContext();
    if (audio.state === 'suspended') audio.resume().catch((error) => console.warn('no sound:', error));
  } catch (error) {
    console.warn('no sound:', error);
    audio = null;
  }
}

export function bell() {
  if (!audio || audio.state !== 'running') return;
  const t = audio.currentTime;
  const tone = audio.createOscillator();
  const level = audio.createGain();
  tone.type = 'square';
  tone.frequency.value = 800;
  level.gain.setValueAtTime(0, t);
  level.gain.linearRampToValueAtTime(0.08, t + 0.001);
  level.gain.setValueAtTime(0.08, t + 0.149);
  level.gain.linearRampToValueAtTime(0, t + 0.15);
  tone.connect(level).connect(audio.destination);
  tone.start(t);
  tone.stop(t + 0.15);
}
