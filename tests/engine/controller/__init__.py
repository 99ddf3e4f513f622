"""Tests of the controller operations (a package, so that module names such as test_wlc_session
do not clash with test modules of the same name elsewhere)."""
