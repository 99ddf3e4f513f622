"""airtrace.lab.fleet: what a lab is made of and asked to be, as plain data.

The catalogue of models and images, the setup (size, seed, logins, file server) with its faults,
the AP states drawn from the seed, the recovery group each state falls in, and each device's
SSH host key.
"""
