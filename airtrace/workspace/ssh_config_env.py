"""airtrace.workspace.ssh_config_env: the variable naming the OpenSSH client configuration that
every SSH session uses when `--ssh-config` is not given. `airtrace lab --jump-host` sets it for
the command it runs, so that command reaches the lab's devices through the lab's jump host."""

SSH_CONFIG_ENV = "AIRTRACE_SSH_CONFIG"
