// A PulseAudio of a test's own, its files in `folder`, with one null sink, "rig", whose monitor
// (rig.monitor) records what the sink plays. `env` is what its clients need; `log`, a file for
// the server's debug log.
import {spawn} from 'node:child_process';
import {openSync, readdirSync} from 'node:fs';
import {join} from 'node:path';

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

export async function startSoundServer(folder, {program = 'pulseaudio', log = ''} = {}) {
  const socket = join(folder, 'native');
  const own = {HOME: folder, XDG_RUNTIME_DIR: folder, XDG_CONFIG_HOME: folder,
               PULSE_RUNTIME_PATH: folder, PULSE_STATE_PATH: folder};
  const server = spawn(program, ['-n', '--daemonize=no', '--use-pid-file=no',
                                 '--exit-idle-time=-1', '--log-target=stderr',
                                 ...(log ? ['--log-level=debug', '--log-time'] : []),
                                 '--load=module-null-sink sink_name=rig rate=44100 channels=2 ' +
                                     'norewinds=1',
                                 `--load=module-native-protocol-unix auth-anonymous=1 ` +
                                     `socket=${socket}`],
                       {env: {...process.env, ...own},
                        stdio: ['ignore', 'ignore', log ? openSync(log, 'w') : 'ignore']});
  for (let i = 0; i < 200 && !readdirSync(folder).includes('native'); i++) await pause(50);
  const env = {PULSE_SERVER: `unix:${socket}`, PULSE_SINK: 'rig', PULSE_RUNTIME_PATH: folder,
               PULSE_CLIENTCONFIG: '/dev/null'};
  return {server, folder, env};
}
