AN
